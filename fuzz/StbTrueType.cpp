// stb_truetype's implementation, compiled into the font fuzz target so that the sanitizers and
// the fuzzer's coverage reach inside it (the system's shared libstb is not instrumented). The
// definitions here take precedence over the shared library's.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
