// The browser build's frame loop: the page calls App::Step() once per animation frame, so
// everything a frame reads lives in the App (Run() has returned to the browser by then).
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <malloc.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/app/App.h"
#include "platform/log/Log.h"

namespace platform {

namespace {

App* gRunning = nullptr;

// Leaving the tab is the application going to the background. The browser stops animation
// frames in a hidden tab, so the loop falls back to a slow timer there, long enough to see
// the pause through.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    SDL_Event event{};
    event.type = e->hidden ? SDL_APP_WILLENTERBACKGROUND : SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&event);
    if (e->hidden)
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, 250);
    else
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
    return EM_FALSE;
}

}  // namespace

void App::BrowserFrame(void* self) {
    App& app = *static_cast<App*>(self);
    if (app.Step()) return;
    emscripten_cancel_main_loop();
    const int code = app.Finish();
    // The page (and a test driving it) reads the report from the console or Module.report.
    std::string text;
    if (!app.options_.report.empty()) {
        std::ifstream in(app.options_.report, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    EM_ASM(
        {
            var report = UTF8ToString($1);
            Module.exitCode = $0;
            if (report) {
                Module.report = report;
                console.log('slowfire-report ' + JSON.stringify(JSON.parse(report)));
            }
            console.log('slowfire-exit ' + $0);
            if (Module.onGameExit) Module.onGameExit($0, report);
        },
        code, text.c_str());
}

std::string App::BrowserReport() { return gRunning ? gRunning->ReportSoFar() : ""; }

bool App::RunInBrowser() {
    if (!EM_ASM_INT(return typeof window != 'undefined')) return false;
    gRunning = this;
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    EM_ASM(if (Module.onGameStarted) Module.onGameStarted(););
    // Never returns: the browser owns the loop from here.
    emscripten_set_main_loop_arg(BrowserFrame, this, 0, 1);
    return true;
}

}  // namespace platform

// For the page and its tests: the report so far (the same JSON as --report) and the bytes the
// allocator holds.
extern "C" EMSCRIPTEN_KEEPALIVE const char* slowfire_report() {
    static std::string text;
    text = platform::App::BrowserReport();
    return text.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE unsigned slowfire_heap_bytes() { return static_cast<unsigned>(mallinfo().uordblks); }
