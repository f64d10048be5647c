/*
 * Checks a link against a narrow grammar and hands it on. UrlOpener::Open runs Check first, then
 * gives the URL to the installed handler if there is one, else to a new browser tab or to a
 * spawned opener process. Spawned processes are remembered in gChildren until ReapFinished has
 * collected them, which happens once per frame and before each new spawn. Handler, program name
 * and process list are process-wide, so they outlive any one engine.
 */
#include "platform/device/UrlOpener.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/device/Screen.h"
#include "platform/log/Log.h"
#include "platform/loop/Engine.h"

extern char** environ;

namespace platform {
namespace {

constexpr size_t kMaxUrlLength = 4096;

std::string gProgram = "xdg-open";
UrlOpener::Handler gHandler;
std::vector<pid_t> gChildren;

// Reaps opener processes once per frame while any are outstanding.
struct OpenerReaper : EngineSystem {
    void BeginFrame() override { UrlOpener::ReapFinished(); }
};

bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Unreserved characters plus the delimiters real links need. Quotes, spaces, $ ` ; | < > ( )
// { } \ ^ and anything outside printable ASCII never pass: an opener may hand the URL to a
// script that is less careful than we are.
bool IsUrlChar(char c) { return IsAlnum(c) || std::string_view("-._~:/?#@&=+,%").find(c) != std::string_view::npos; }

// Takes the host[:port] part of a URL and returns the reason for refusal, or "" when it is fine.
// The host must be dot-separated labels of letters, digits and inner hyphens, so "a-b.example"
// passes while "-a.example" and "a..b" do not.
std::string CheckHost(std::string_view authority) {
    if (authority.find('@') != std::string_view::npos) return "credentials in the address";
    std::string_view host = authority;
    if (size_t colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        std::string_view port = authority.substr(colon + 1);
        // Five digits at most keep the value at or below 99999, so the sum below cannot overflow;
        // the range test then rejects 65536 to 99999.
        if (port.empty() || port.size() > 5) return "bad port";
        long value = 0;
        for (char c : port) {
            if (c < '0' || c > '9') return "bad port";
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535) return "bad port";
    }
    if (host.empty()) return "no host";
    size_t start = 0;
    // The bound includes host.size() on purpose: for "a.com." the step after the last dot gives
    // start == size, hence an empty label, and the name is refused. With a plain < the trailing
    // dot would slip through.
    while (start <= host.size()) {
        size_t dot = host.find('.', start);
        std::string_view label =
            host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (label.empty() || label.size() > 63) return "bad host name";
        if (label.front() == '-' || label.back() == '-') return "bad host name";
        for (char c : label)
            if (!IsAlnum(c) && c != '-') return "bad host name";
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return "";
}

}  // namespace

std::string UrlOpener::Check(const std::string& url) {
    if (url.empty()) return "empty";
    if (url.size() > kMaxUrlLength) return "too long";
    // The whole text is scanned before it is taken apart, so the steps below only meet characters
    // from the allowed set.
    for (size_t i = 0; i < url.size(); ++i) {
        if (!IsUrlChar(url[i])) return "character not allowed in a link";
        // Both digits must lie inside the string: in "%4" at the very end i + 2 equals the size,
        // and the test stops before reading past it.
        if (url[i] == '%' && (i + 2 >= url.size() || !IsHex(url[i + 1]) || !IsHex(url[i + 2])))
            return "bad percent escape";
    }
    const size_t colon = url.find(':');
    // Without a colon the scheme becomes empty and is refused two lines down, so the arithmetic on
    // `colon` after that never sees npos.
    std::string scheme = url.substr(0, colon == std::string::npos ? 0 : colon);
    for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (scheme != "http" && scheme != "https") return "only http and https links are opened";
    if (url.compare(colon + 1, 2, "//") != 0) return "no host";
    const size_t hostStart = colon + 3;
    const size_t hostEnd = std::min(url.find_first_of("/?#", hostStart), url.size());
    return CheckHost(std::string_view(url).substr(hostStart, hostEnd - hostStart));
}

std::vector<std::string> UrlOpener::OpenerArgv(const std::string& url) { return {gProgram, url}; }

void UrlOpener::SetOpenerProgram(std::string program) { gProgram = std::move(program); }

UrlOpener::Handler UrlOpener::SetHandler(Handler handler) {
    Handler previous = std::move(gHandler);
    gHandler = std::move(handler);
    return previous;
}

bool UrlOpener::Open(const std::string& url) {
    if (std::string why = Check(url); !why.empty()) {
        // The text may hold anything, so the log gets a tamed, shortened copy.
        std::string shown = url.substr(0, 120);
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
        Log::Warning("UrlOpener: refused \"" + shown + "\": " + why);
        return false;
    }
    // The handler comes after Check, so it sees accepted URLs only, and its outcome is not asked
    // for: Open reports true.
    if (gHandler) {
        gHandler(url);
        return true;
    }
#ifdef __EMSCRIPTEN__
    // The browser's new tab, cut off from the game's page; a blocked pop-up is logged.
    const int opened = EM_ASM_INT(
        {
            if (typeof window == 'undefined') return 0;
            var w = window.open(UTF8ToString($0), '_blank');
            if (w) w.opener = null;
            return w ? 1 : 0;
        },
        url.c_str());
    if (!opened) Log::Warning("UrlOpener: the browser did not open a new tab (pop-up blocked?)");
    return opened != 0;
#else
    // Also collects here, because without an engine there is no per-frame reaper to do it.
    ReapFinished();
    const std::vector<std::string> args = OpenerArgv(url);
    // These pointers lead into the strings of `args`, which must stay alive and unchanged until
    // the spawn has returned. The list ends with a null pointer, as exec requires.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Blocked and ignored signals are inherited across exec. The child therefore starts with an
    // empty mask and the default SIGPIPE action, whatever the game has set for itself.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    flags |= POSIX_SPAWN_SETSID;  // a Ctrl-C on the game leaves the browser alone
#endif
    posix_spawnattr_setflags(&attr, flags);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself instead of setting errno, so `err` is what goes
    // to strerror.
    const int err = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        Log::Warning("UrlOpener: cannot start " + args[0] + ": " + std::strerror(err));
        return false;
    }
    gChildren.push_back(pid);
    // Asking for the system is what brings the reaper into the engine; the reference it returns is
    // not needed.
    if (Engine* e = Engine::Current()) e->GetSystem<OpenerReaper>();
    return true;
#endif
}

void UrlOpener::ReapFinished() {
#ifndef __EMSCRIPTEN__
    // waitpid with WNOHANG returns 0 for a child that is still running, and that pid stays in the
    // list. A collected pid must leave it, since the system may give the number to another
    // process.
    std::erase_if(gChildren, [](pid_t pid) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        // ECHILD: someone else reaped it (SIGCHLD ignored, or a global waitpid).
        return r == pid || (r < 0 && errno == ECHILD);
    });
#endif
}

int UrlOpener::PendingProcesses() { return static_cast<int>(gChildren.size()); }

bool Application::OpenURL(const std::string& url) { return UrlOpener::Open(url); }

}  // namespace platform
