#pragma once
// A hidden window with a current GL 3.3 core context through SDL's offscreen driver (EGL +
// Mesa), for tests that draw through the GL backend. Where none can be made, Ok() is false and
// Why() says what failed. Header-only: only the GL test programs (which link SDL) include it.
#include <SDL.h>

#include <cstdlib>
#include <string>

namespace testing_support {

class GLContext {
public:
    GLContext(int width, int height) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why_ = std::string("no SDL video: ") + SDL_GetError();
            return;
        }
        video_ = true;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window_) context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            why_ = std::string("no GL 3.3 context: ") + SDL_GetError();
            return;
        }
        SDL_GL_MakeCurrent(window_, context_);
    }
    // Whatever holds GL objects (the render backend) goes before this.
    ~GLContext() {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    bool Ok() const { return context_ != nullptr; }
    const std::string& Why() const { return why_; }

private:
    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::string why_;
};

}  // namespace testing_support
