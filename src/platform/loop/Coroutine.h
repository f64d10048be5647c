#pragma once
// The coroutine library types under std::, from <coroutine> where the standard library has it
// and from <experimental/coroutine> where it does not (the libc++ of older toolchains, such as
// emscripten's; clang accepts the experimental types re-exported into std).
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
