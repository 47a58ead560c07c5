#include "app/player/Player.h"

#include "platform/render/gl/Gl.h"
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "app/GameApp.h"
#include "app/ScriptRunner.h"
#include "app/player/PointerInput.h"
#include "app/player/Screenshot.h"
#ifdef __EMSCRIPTEN__
#include "app/player/web/WebPage.h"
#endif
#include "platform/audio/sdl/SdlAudio.h"
#include "platform/core/Log.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/SceneRenderer.h"
#include "platform/render/gl/UiLayout.h"
#include "platform/render/gl/UiRenderer.h"

namespace app {
namespace {

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;
constexpr double kMaxFrameSeconds = 0.1;  // a stall (a dragged window) is not a jump in game time
constexpr Uint64 kSettleMs = 10000;       // `settle` gives up after this much wall-clock time

struct SdlSession {
    bool ok = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ~SdlSession() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (ok) SDL_Quit();
    }
};

// TARPETH_WINDOW=WxH opens another size (a phone-like 720x1280 to check the layout).
glm::ivec2 window_size() {
    glm::ivec2 size{kWindowWidth, kWindowHeight};
    if (const char* v = std::getenv("TARPETH_WINDOW")) {
        int w = 0, h = 0;
        if (std::sscanf(v, "%dx%d", &w, &h) == 2 && w >= 160 && h >= 160 && w <= 8192 && h <= 8192)
            size = {w, h};
        else
            std::fprintf(stderr, "tarpeth: TARPETH_WINDOW=%s is not WIDTHxHEIGHT; using %dx%d\n", v, size.x,
                         size.y);
    }
    return size;
}

bool open_window(SdlSession& s) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "tarpeth: cannot start the video system: %s\n", SDL_GetError());
        return false;
    }
    s.ok = true;
#ifdef __EMSCRIPTEN__  // WebGL 2
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    const glm::ivec2 size = window_size();
#ifdef __EMSCRIPTEN__
    // The page sizes the canvas (device pixels, capped) and keeps it fitted to the window.
    const Uint32 flags = SDL_WINDOW_OPENGL;
#else
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    s.window = SDL_CreateWindow("Tarpeth", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
    if (!s.window) {
        std::fprintf(stderr, "tarpeth: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    s.context = SDL_GL_CreateContext(s.window);
    if (!s.context) {
        std::fprintf(stderr, "tarpeth: no OpenGL 3.3 core context: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(s.window, s.context);
    return true;
}

// The script commands that the player runs itself, so each frame of a wait is also drawn.
struct ScriptFeed {
    std::istream* in = nullptr;
    std::ifstream file;
    bool done = false;
};

std::optional<long> frames_of(const std::vector<std::string>& args, double dt) {
    if (args.size() != 2) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(args[1].c_str(), &end);
    if (end != args[1].c_str() + args[1].size() || !std::isfinite(v) || v < 0) return std::nullopt;
    if (args[0] == "wait") return std::lround(v / dt);
    if (args[0] == "frames" && v == std::floor(v)) return static_cast<long>(v);
    return std::nullopt;
}

}  // namespace

int run_player(const CommandLine& cl) {
    SdlSession sdl;
    if (!open_window(sdl)) return 1;
    const bool scripted = !cl.script.empty();
#ifndef __EMSCRIPTEN__  // the browser paces frames itself (run_in_browser)
    SDL_GL_SetSwapInterval(scripted ? 0 : 1);
#endif

    AppOptions options = cl.options;
    options.headless = false;
    GameApp app(options);
    tp::Engine& engine = app.engine();

    ScriptFeed feed;
    std::unique_ptr<ScriptRunner> runner;
    if (scripted) {
        runner = std::make_unique<ScriptRunner>(app, std::cout);
        if (cl.script == "-") {
            feed.in = &std::cin;
        } else {
            feed.file.open(cl.script);
            if (!feed.file) {
                std::fprintf(stderr, "tarpeth: cannot read %s\n", cl.script.c_str());
                return 2;
            }
            feed.in = &feed.file;
        }
    }

    tp::log(std::string("Player: OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    tp::TextureCache textures;
    tp::SceneRenderer scene_renderer;
    tp::UiRenderer ui_renderer;
    if (!scene_renderer.init(textures) || !ui_renderer.init(textures)) {
        std::fprintf(stderr, "tarpeth: the renderer does not start (see the log)\n");
        return 1;
    }
    tp::SdlAudio audio;
    audio.open();
    PointerInput pointer(engine);

    app.start();
    tp::UiFrame ui;
    glm::ivec2 drawable{kWindowWidth, kWindowHeight};
    // The render benchmark's baseline: the same window drawing only a cleared frame and the UI.
    const char* only_ui = std::getenv("TARPETH_DRAW_UI_ONLY");
    const bool draw_scene = !(only_ui && std::string(only_ui) == "1");
    // The benchmark's measure: the wall time of each scripted run of frames, on standard error.
    const char* stats = std::getenv("TARPETH_FRAME_STATS");
    const bool frame_stats = stats && std::string(stats) == "1";
    long run_frames = 0;
    Uint64 run_started = 0;
    auto render = [&](bool advance) {
        SDL_GL_GetDrawableSize(sdl.window, &drawable.x, &drawable.y);
        if (draw_scene) {
            scene_renderer.draw(engine, drawable.x, drawable.y, advance);
        } else {
            glViewport(0, 0, drawable.x, drawable.y);
            glClearColor(0.08f, 0.09f, 0.12f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        ui = tp::layout_ui(engine, glm::vec2(drawable));
        ui_renderer.draw(ui, pointer.state());
        tp::log_gl_errors("frame");
    };

    long pending_frames = 0;
    struct {
        long run = -1;  // frames run by a `settle` under way; -1 when none is
        long quiet = 0;
        Uint64 deadline_ms = 0;
    } settle;
    bool report_run = false;
    bool quit = false;
    int exit_code = 0;
    Uint64 last = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    bool running = true;
    // One turn of the loop; false once the run is over. The browser calls it once an animation frame.
    auto frame = [&]() -> bool {
        SDL_Event e;
        int window_w = 1, window_h = 1;
        SDL_GetWindowSize(sdl.window, &window_w, &window_h);
        const glm::vec2 pixel_scale{
            static_cast<float>(drawable.x) / static_cast<float>(std::max(1, window_w)),
            static_cast<float>(drawable.y) / static_cast<float>(std::max(1, window_h))};
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) running = false;
            if (e.type == SDL_WINDOWEVENT && !scripted) {
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                    engine.set_application_paused(true);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED)
                    engine.set_application_paused(false);
            }
            pointer.handle(e, ui, glm::vec2(drawable), pixel_scale);
        }
        if (!running) return false;
        // Taps reach their buttons before anything steps the engine on (the layout they were hit
        // on holds plain pointers that a frame may free).
        pointer.run_clicks();

        // Script lines run between frames; waits are stepped here so each of their frames is drawn.
        bool stepped_by_script = false;
        while (scripted && pending_frames == 0 && settle.run < 0 && !feed.done) {
            std::string line;
            if (!std::getline(*feed.in, line)) {
                feed.done = true;
                break;
            }
            const auto args = split_words(line);
            if (args.empty() || args[0][0] == '#') continue;
            if (auto n = frames_of(args, app.options().dt)) {
                pending_frames = *n;
                run_frames = *n;
                run_started = SDL_GetPerformanceCounter();
            } else if (args[0] == "settle" && args.size() == 1) {
                // Stepped here, frame by frame: in a browser a download only finishes between frames.
                settle = {0, 0, SDL_GetTicks64() + kSettleMs};
            } else if (args[0] == "tap" && args.size() == 3) {
                // A tap at window pixels on what the last frame showed; it lands in the next frame.
                char* end_x = nullptr;
                char* end_y = nullptr;
                const float x = std::strtof(args[1].c_str(), &end_x),
                            y = std::strtof(args[2].c_str(), &end_y);
                if (*end_x || *end_y)
                    runner->error("usage: tap X Y");
                else
                    pointer.tap({x, y}, ui);
                pointer.run_clicks();
            } else if (args[0] == "screenshot" && args.size() == 2) {
                render(false);
                if (!save_screenshot(args[1], drawable.x, drawable.y))
                    runner->error("cannot write " + args[1]);
#ifdef __EMSCRIPTEN__
                else
                    web::export_file(args[1]);
#endif
            } else {
                pointer.forget_layout();
                if (!runner->execute(line)) feed.done = true;
                stepped_by_script = true;
                ui = tp::layout_ui(engine, glm::vec2(drawable));  // the command may have run frames
            }
        }
        if (scripted && feed.done && pending_frames == 0 && settle.run < 0) {
            exit_code = runner->failed() ? 1 : 0;
            return false;
        }

        pointer.forget_layout();
        const Uint64 now = SDL_GetPerformanceCounter();
        const double real_dt =
            std::clamp(static_cast<double>(now - last) / frequency, 0.0005, kMaxFrameSeconds);
        last = now;
        if (scripted) {
            if (pending_frames > 0) {
                app.step();
                --pending_frames;
                if (pending_frames == 0 && frame_stats) {
                    // Counted once this last frame is drawn and shown, below.
                    report_run = true;
                }
            } else if (settle.run >= 0) {
                app.step();
                ++settle.run;
                settle.quiet = app.downloads_in_flight() == 0 ? settle.quiet + 1 : 0;
                if (settle.quiet >= 10 || SDL_GetTicks64() >= settle.deadline_ms) {
                    runner->print("settle " + std::to_string(settle.run));
                    settle.run = -1;
                }
            } else if (!stepped_by_script) {
                return true;
            }
        } else {
            app.step(real_dt);
        }
        if (app.quit_requested() || engine.quit_requested()) {
            if (runner) runner->print("quit:");
            quit = true;
            return false;
        }
        audio.sync(engine);
        render(true);
        ui_renderer.end_frame();
        scene_renderer.end_frame();
        textures.end_frame();
        SDL_GL_SwapWindow(sdl.window);
#ifdef __EMSCRIPTEN__
        web::frame_shown();
#endif
        if (report_run) {
            report_run = false;
            const double secs = static_cast<double>(SDL_GetPerformanceCounter() - run_started) / frequency;
            std::fprintf(stderr, "frames %ld in %.6f s\n", run_frames, secs);
        }
        return true;
    };
#ifdef __EMSCRIPTEN__
    if (!scripted) web::pause_with_page(engine);
    web::run_in_browser(frame, [&] {
        audio.close();
        web::page_finished(quit, exit_code);
    });
    return 0;  // not reached: the browser runs the frames
#else
    while (frame()) {
    }
#endif
    audio.close();
    return exit_code;
}

}  // namespace app
