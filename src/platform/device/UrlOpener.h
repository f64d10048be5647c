#pragma once
// Opens web links outside the game with the system's opener (xdg-open on the desktop). Only
// plain http/https URLs get through; anything else is refused with a warning. The opener is
// started directly, never through a shell, and reaped without blocking. Tests install a
// handler that receives the accepted URL instead.
#include <functional>
#include <string>
#include <vector>

namespace platform {

class UrlOpener {
public:
    // Why `url` is refused, or "" when it may be opened.
    static std::string Check(const std::string& url);
    // Opens an acceptable URL; false (logged) when refused or when the opener cannot start.
    static bool Open(const std::string& url);

    // The opener's argument vector for `url`: {program, url}.
    static std::vector<std::string> OpenerArgv(const std::string& url);
    // The program looked up on PATH, "xdg-open" by default.
    static void SetOpenerProgram(std::string program);

    using Handler = std::function<void(const std::string& url)>;
    // Receives accepted URLs instead of the opener; an empty handler restores the opener.
    // Returns the previous handler.
    static Handler SetHandler(Handler handler);

    // Collects opener processes that have ended; the engine calls it every frame after a spawn.
    static void ReapFinished();
    // Opener processes started and not yet collected.
    static int PendingProcesses();
};

}  // namespace platform
