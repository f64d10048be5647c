#pragma once
// Timed tasks: C++20 coroutines owned by a component and resumed by the engine.
//
//     Task Blink() {
//         co_await WaitForSeconds(0.5f);     // scaled time; frozen at time scale 0
//         co_await WaitForSecondsRealtime(1); // real time
//         co_await WaitForFixedUpdate();      // end of the next physics step
//         co_await NextFrame();
//         co_await WaitFor(request);          // an AsyncOperation
//         co_await Other();                   // a nested task, run to its end
//     }
//     StartTask(Blink());
//
// A task ends without running its remaining steps when its object is hidden or destroyed,
// or when stopped by handle.
//
// Entering a nested task and returning from it suspend the running coroutine and hand the
// next one to the scheduler, which resumes it at once in the same slot. No await_suspend
// returns a handle: symmetric transfer compiles to tail calls, which some wasm engines lack.
#include <exception>
#include <functional>
#include <memory>

#include "platform/io/AsyncOperation.h"
#include "platform/loop/Coroutine.h"

namespace platform {

struct TaskRecord;

// Makes `next` the coroutine the scheduler resumes as soon as the running one suspends.
void TaskHandOff(std::coroutine_handle<> next) noexcept;

class Task {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        std::exception_ptr error;
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                if (auto c = h.promise().continuation) TaskHandOff(c);
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Task& operator=(Task&& other) noexcept;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task();

    bool Valid() const { return static_cast<bool>(handle_); }
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

    // Awaiting a task runs it as part of the awaiting one, to its end.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    void await_suspend(std::coroutine_handle<> parent) noexcept;
    void await_resume() {
        if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
    }

private:
    Handle handle_;
};

// The waits. Each registers the running task with the scheduler and suspends it.
struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};

struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};

// Resumes in the first frame (task slot) in which the predicate holds; checked every frame.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};

struct WaitFor {
    explicit WaitFor(std::shared_ptr<AsyncOperation> op) : operation(std::move(op)) {}
    std::shared_ptr<AsyncOperation> operation;
    bool await_ready() const noexcept { return !operation || operation->IsDone(); }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};

}  // namespace platform
