#include "app/player/Player.h"

#include <SDL.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "app/GameApp.h"
#include "app/Recorder.h"
#include "app/ScriptRunner.h"
#include "app/player/KeyLabels.h"
#include "app/player/PointerInput.h"
#include "app/player/Screenshot.h"
#include "app/player/StillFrame.h"
#ifdef __EMSCRIPTEN__
#include "app/player/web/WebPage.h"
#endif
#include "platform/audio/sdl/SdlAudio.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/gl/FramePacer.h"
#include "platform/render/gl/Gl.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/SceneRenderer.h"
#include "platform/render/gl/UiRenderer.h"
#include "platform/render/gl/WarmUp.h"
#include "platform/ui/UiLayout.h"

namespace app {
namespace {

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;
constexpr double kMaxFrameSeconds = 0.1;  // a stall (a dragged window) is not a jump in game time
constexpr Uint64 kSettleMs = 10000;       // `settle` gives up after this much wall-clock time

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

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
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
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
    s.window =
        SDL_CreateWindow("Tarpeth", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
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

#ifndef __EMSCRIPTEN__  // the browser's animation frames keep the pace there
// The frames per second the loop keeps to when vsync does not hold it back (a driver without vsync,
// a hidden window): TARPETH_FPS, else the display's refresh rate, else 60. 0: no limit.
int frame_limit(SDL_Window* window) {
    if (const char* v = std::getenv("TARPETH_FPS")) {
        char* end = nullptr;
        const long fps = std::strtol(v, &end, 10);
        if (end != v && !*end && fps >= 0 && fps <= 1000) return static_cast<int>(fps);
        std::fprintf(
            stderr,
            "tarpeth: TARPETH_FPS=%s is not a whole number from 0 to 1000; using the display's rate\n", v);
    }
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
    return 60;
}
#endif

// The script a scripted player reads, from a file or standard input.
struct ScriptFeed {
    std::istream* in = nullptr;
    std::ifstream file;
    bool done = false;

    bool open(const std::string& path) {
        if (path == "-") {
            in = &std::cin;
            return true;
        }
        file.open(path);
        in = &file;
        return static_cast<bool>(file);
    }
};

// One run of the player: the window, the game, its renderers and, when scripted, the runner. run()
// goes round its phases once a frame: events, taps, script lines, one step, drawing.
class PlayerLoop {
public:
    PlayerLoop(SdlSession& sdl, const CommandLine& cl)
        : sdl_(sdl), scripted_(!cl.script.empty()), app_(options_of(cl)) {
        app_.device().steady_frames = scripted_;  // a scripted run repeats frame for frame
    }

    int run(const CommandLine& cl);

private:
    static AppOptions options_of(const CommandLine& cl) {
        AppOptions options = cl.options;
        options.headless = false;
        options.scripted = !cl.script.empty();
        return options;
    }
    bool start_script(const std::string& path);
    void add_player_commands(CommandTable& table);
    bool start_renderers();
    bool poll_events();
    bool turn();
    void read_script();
    bool advance(double real_dt);
    void render(bool advance);
    void present();
    bool frame_due();
    double frame_seconds();
    void toggle_fullscreen();
    void window_event(const SDL_WindowEvent& e);
    void limit_frame_rate();

    SdlSession& sdl_;
    const bool scripted_;
    GameApp app_;
    ScriptFeed feed_;
    std::unique_ptr<ScriptRunner> runner_;
    std::unique_ptr<Recorder> recorder_;  // --record: goes before the game it watches
    tp::TextureCache textures_;
    tp::FramePacer pacer_;
    tp::WarmUp warm_up_;
    bool shown_ = false;  // a frame has been shown: the warm-up may begin
    tp::SceneRenderer scene_renderer_;
    tp::UiRenderer ui_renderer_;
    tp::SdlAudio audio_;
    PointerInput pointer_{app_.engine()};
    tp::UiFrame ui_;
    glm::ivec2 drawable_{kWindowWidth, kWindowHeight};
    // The render benchmark's baseline: the same window drawing only a cleared frame and the UI.
    bool draw_scene_ = true;
    // The benchmark's measure: the wall time of each scripted run of frames, on standard error.
    bool frame_stats_ = false;
    // The frame-pacing benchmark's measure: each shown frame's scene and time since the last one.
    struct CloseFile {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, CloseFile> frame_times_;
    Uint64 last_shown_ = 0;
    long run_frames_ = 0;
    Uint64 run_started_ = 0;
    double run_cpu_started_ = 0;
    double run_step_seconds_ = 0;   // in the game's own step, no drawing: the build's code speed
    std::vector<float> run_steps_;  // each frame's step, for the median below
    bool report_run_ = false;
    bool quit_ = false;
    long pending_frames_ = 0;
    struct {
        long run = -1;  // frames run by a `settle` under way; -1 when none is
        long quiet = 0;
        Uint64 deadline_ms = 0;
    } settle_;
    bool stepped_by_script_ = false;
    // Play draws only when the picture would change; a scripted run draws every frame it steps.
    RedrawGate redraw_;
    bool had_events_ = false;
    int exit_code_ = 0;
    Uint64 last_ = 0;
    double frequency_ = 1;
    int fps_limit_ = 0;
    Uint64 frame_started_ = 0;
};

bool env_is_one(const char* name) {
    const char* v = std::getenv(name);
    return v && std::string(v) == "1";
}

bool PlayerLoop::start_script(const std::string& path) {
    runner_ = std::make_unique<ScriptRunner>(app_, std::cout);
    add_player_commands(runner_->commands());
    if (!feed_.open(path)) {
        std::fprintf(stderr, "tarpeth: cannot read %s\n", path.c_str());
        return false;
    }
    return true;
}

// The player's own forms of four commands: waits are stepped by the loop so each of their frames
// is drawn; taps and screenshots work on what the last frame showed.
void PlayerLoop::add_player_commands(CommandTable& table) {
    auto wait = [this](ScriptRunner& r, const CommandArgs& args) {
        if (auto n = frame_count(r, args, app_.options().dt)) {
            pending_frames_ = *n;
            run_frames_ = *n;
            run_started_ = SDL_GetPerformanceCounter();
            run_cpu_started_ = process_cpu_seconds();
            run_step_seconds_ = 0;
            run_steps_.clear();
        }
    };
    table.add("wait", wait);
    table.add("frames", wait);
    // Stepped by the loop, frame by frame: in a browser a download only finishes between frames.
    table.add("settle", [this](ScriptRunner& r, const CommandArgs& args) {
        if (args.size() != 1) return r.error("usage: settle");
        settle_ = {0, 0, SDL_GetTicks64() + kSettleMs};
    });
    table.add("tap", [this](ScriptRunner& r, const CommandArgs& args) {
        // A tap at window pixels on what the last frame showed; it lands in the next frame.
        auto x =
            args.size() == 3 ? parse_number(args[1], -kMaxPointerPixels, kMaxPointerPixels) : std::nullopt;
        auto y =
            args.size() == 3 ? parse_number(args[2], -kMaxPointerPixels, kMaxPointerPixels) : std::nullopt;
        if (!x || !y) return r.error("usage: tap X Y");
        pointer_.tap({static_cast<float>(*x), static_cast<float>(*y)}, ui_);
        pointer_.run_clicks();
    });
    table.add("screenshot", [this](ScriptRunner& r, const CommandArgs& args) {
        if (args.size() != 2) return r.error("usage: screenshot FILE");
        render(false);
        if (!save_screenshot(args[1], drawable_.x, drawable_.y)) return r.error("cannot write " + args[1]);
#ifdef __EMSCRIPTEN__
        web::export_file(args[1]);
#endif
    });
}

bool PlayerLoop::start_renderers() {
    tp::log(std::string("Player: OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    if (!scene_renderer_.init(textures_) || !ui_renderer_.init(textures_)) {
        std::fprintf(stderr, "tarpeth: the renderer does not start (see the log)\n");
        return false;
    }
    scene_renderer_.add_warm_up(warm_up_);
    ui_renderer_.add_warm_up(warm_up_);
    audio_.open();
    draw_scene_ = !env_is_one("TARPETH_DRAW_UI_ONLY");
    // A scene loading behind the loading screen gets its static batches built there, in what a
    // loading frame's step leaves of kLoadingStepMs (a stage may take more by itself), not in the
    // frame that first shows it.
    constexpr double kLoadingStepMs = 16.0;
    if (draw_scene_)
        app_.engine().prepare_scene = [this](tp::Scene& coming) {
            const double spent =
                static_cast<double>(SDL_GetPerformanceCounter() - last_) * 1000.0 / frequency_;
            scene_renderer_.prepare(app_.engine(), coming, std::max(1.0, kLoadingStepMs - spent));
        };
    scene_renderer_.set_occlusion(!env_is_one("TARPETH_NO_OCCLUSION"));
    frame_stats_ = env_is_one("TARPETH_FRAME_STATS");
    if (const char* path = std::getenv("TARPETH_FRAME_TIMES"); path && *path) {
        frame_times_.reset(std::fopen(path, "w"));
        if (!frame_times_) std::fprintf(stderr, "tarpeth: cannot write %s\n", path);
    }
    return true;
}

void PlayerLoop::render(bool advance) {
    SDL_GL_GetDrawableSize(sdl_.window, &drawable_.x, &drawable_.y);
    app_.set_screen(drawable_);  // the script's `layout` and `get` read the window's layout
    if (draw_scene_) {
        scene_renderer_.draw(app_.engine(), drawable_.x, drawable_.y, advance);
    } else {
        glViewport(0, 0, drawable_.x, drawable_.y);
        glClearColor(0.08f, 0.09f, 0.12f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    ui_ = tp::layout_ui(app_.engine(), glm::vec2(drawable_));
    ui_renderer_.draw(ui_, pointer_.state());
    tp::log_gl_errors("frame");
}

// Window, keyboard, mouse and touch events; false when the window is closed.
bool PlayerLoop::poll_events() {
    tp::Engine& engine = app_.engine();
    had_events_ = false;
#ifdef __EMSCRIPTEN__
    had_events_ = web::follow_canvas(sdl_.window);
    if (had_events_) SDL_GL_GetDrawableSize(sdl_.window, &drawable_.x, &drawable_.y);
#endif
    int window_w = 1, window_h = 1;
    SDL_GetWindowSize(sdl_.window, &window_w, &window_h);
    const glm::vec2 pixel_scale{static_cast<float>(drawable_.x) / static_cast<float>(std::max(1, window_w)),
                                static_cast<float>(drawable_.y) / static_cast<float>(std::max(1, window_h))};
    bool running = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        had_events_ = true;
        if (e.type == SDL_QUIT) running = false;
        if (e.type == SDL_WINDOWEVENT && !scripted_) window_event(e.window);
        // Going to the background and back on a phone.
        if (!scripted_ && e.type == SDL_APP_WILLENTERBACKGROUND) engine.set_application_paused(true);
        if (!scripted_ && e.type == SDL_APP_DIDENTERFOREGROUND) engine.set_application_paused(false);
        if (e.type == SDL_KEYDOWN && !e.key.repeat &&
            (e.key.keysym.scancode == SDL_SCANCODE_F11 ||
             (e.key.keysym.scancode == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
            toggle_fullscreen();
            continue;  // not a key of the game
        }
        pointer_.handle(e, ui_, glm::vec2(drawable_), pixel_scale);
    }
    return running;
}

// The app is paused while minimised (or hidden), not while another window has the focus, so
// coming back from a minimised window is a return to the app.
void PlayerLoop::window_event(const SDL_WindowEvent& e) {
    tp::Engine& engine = app_.engine();
    if (e.event == SDL_WINDOWEVENT_MINIMIZED || e.event == SDL_WINDOWEVENT_HIDDEN)
        engine.set_application_paused(true);
    if (e.event == SDL_WINDOWEVENT_RESTORED || e.event == SDL_WINDOWEVENT_SHOWN)
        engine.set_application_paused(false);
}

void PlayerLoop::toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(sdl_.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(sdl_.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        tp::log(std::string("Player: no fullscreen: ") + SDL_GetError());
}

// Sleeps off what is left of this frame's share of a second when the swap did not wait for vsync.
void PlayerLoop::limit_frame_rate() {
    if (fps_limit_ <= 0) return;
    const double budget = 1.0 / fps_limit_;
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frame_started_) / frequency_;
    if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
    frame_started_ = SDL_GetPerformanceCounter();
}

// Script lines run between frames until one asks for frames (the loop steps those one by one).
void PlayerLoop::read_script() {
    stepped_by_script_ = false;
    while (pending_frames_ == 0 && settle_.run < 0 && !feed_.done) {
        std::string line;
        if (!std::getline(*feed_.in, line)) {
            feed_.done = true;
            break;
        }
        const auto args = split_words(line);
        if (args.empty() || args[0][0] == '#') continue;
        // The player's own commands work on the last layout; any other may step the engine.
        const bool own = args[0] == "wait" || args[0] == "frames" || args[0] == "tap" ||
                         args[0] == "screenshot" || args[0] == "settle";
        if (!own) pointer_.forget_layout();
        if (!runner_->execute(line)) feed_.done = true;
        if (!own) {
            stepped_by_script_ = true;
            ui_ = tp::layout_ui(app_.engine(), glm::vec2(drawable_));  // the command may have run frames
        }
    }
}

double PlayerLoop::frame_seconds() {
    const Uint64 now = SDL_GetPerformanceCounter();
    const double real_dt =
        std::clamp(static_cast<double>(now - last_) / frequency_, 0.0005, kMaxFrameSeconds);
    last_ = now;
    return real_dt;
}

// One step of the game; false when nothing is to be drawn this round (a script between commands).
bool PlayerLoop::advance(double real_dt) {
    if (!scripted_) {
        app_.step(real_dt);
        return true;
    }
    if (pending_frames_ > 0) {
        const Uint64 before = SDL_GetPerformanceCounter();
        app_.step();
        const double step = static_cast<double>(SDL_GetPerformanceCounter() - before) / frequency_;
        run_step_seconds_ += step;
        if (frame_stats_) run_steps_.push_back(static_cast<float>(step));
        --pending_frames_;
        // Counted once this last frame is drawn and shown, in present().
        if (pending_frames_ == 0 && frame_stats_) report_run_ = true;
        return true;
    }
    if (settle_.run >= 0) {
        app_.step();
        ++settle_.run;
        settle_.quiet = app_.downloads_in_flight() == 0 ? settle_.quiet + 1 : 0;
        if (settle_.quiet >= 10 || SDL_GetTicks64() >= settle_.deadline_ms) {
            runner_->print("settle " + std::to_string(settle_.run));
            settle_.run = -1;
        }
        return true;
    }
    return stepped_by_script_;
}

void PlayerLoop::present() {
    audio_.sync(app_.engine());
    // Behind the first frame, a few milliseconds a frame: what it draws, this frame clears.
    constexpr double kWarmUpMsPerFrame = 6.0;
    if (shown_) warm_up_.run(kWarmUpMsPerFrame);
    render(true);
    ui_renderer_.end_frame();
    scene_renderer_.end_frame();
    textures_.end_frame();
    SDL_GL_SwapWindow(sdl_.window);
    pacer_.frame_submitted();
    shown_ = true;
#ifdef __EMSCRIPTEN__
    web::frame_shown();
#endif
    if (frame_times_) {
        const Uint64 now = SDL_GetPerformanceCounter();
        const tp::Scene* scene = app_.engine().scenes().active();
        if (last_shown_)
            std::fprintf(frame_times_.get(), "%d %.3f\n", scene ? scene->build_index() : -1,
                         static_cast<double>(now - last_shown_) * 1000.0 / frequency_);
        last_shown_ = now;
    }
    if (report_run_) {
        report_run_ = false;
        const double secs = static_cast<double>(SDL_GetPerformanceCounter() - run_started_) / frequency_;
        // The CPU time of all the process's threads (the software rasteriser's too) tells the work
        // apart from what other programs on the same cores take.
        const tp::SceneStats& stats = scene_renderer_.stats();
        // The median frame's step: a frame that another program preempted moves it little.
        float median = 0.0f;
        if (!run_steps_.empty()) {
            auto mid = run_steps_.begin() + static_cast<std::ptrdiff_t>(run_steps_.size() / 2);
            std::nth_element(run_steps_.begin(), mid, run_steps_.end());
            median = *mid;
        }
        std::fprintf(stderr,
                     "frames %ld in %.6f s cpu %.6f s draws %d window %dx%d scale %.3f occluded %d "
                     "triangles %d step %.1f us step_median %.1f us\n",
                     run_frames_, secs, process_cpu_seconds() - run_cpu_started_, stats.draw_calls,
                     drawable_.x, drawable_.y, draw_scene_ ? stats.render_scale : 0.0f, stats.meshes_occluded,
                     stats.triangles_occluded,
                     run_step_seconds_ * 1e6 / static_cast<double>(std::max(1L, run_frames_)), median * 1e6);
    }
}

// One round of the loop; false once the run is over. The browser calls it once an animation frame.
bool PlayerLoop::turn() {
    if (!poll_events()) return false;
    // Taps reach their buttons before anything steps the engine on (the layout they were hit
    // on holds plain pointers that a frame may free).
    pointer_.run_clicks();
    if (scripted_) {
        read_script();
        if (feed_.done && pending_frames_ == 0 && settle_.run < 0) {
            exit_code_ = runner_->failed() ? 1 : 0;
            return false;
        }
    }
    pointer_.forget_layout();
    const double real_dt = frame_seconds();
    if (!advance(real_dt)) return true;
    if (app_.quit_requested() || app_.engine().quit_requested()) {
        if (runner_) runner_->print("quit:");
        quit_ = true;
        return false;
    }
    const bool draw = scripted_ || frame_due();
    if (draw)
        present();
    else
        audio_.sync(app_.engine());  // the sound goes on under a still picture
#ifdef __EMSCRIPTEN__
    web::turn_done(draw);
#endif
    limit_frame_rate();
    return true;
}

// Lays out this frame's UI (taps hit it even when nothing is drawn) and asks whether the picture
// would differ from the one on screen.
bool PlayerLoop::frame_due() {
    SDL_GL_GetDrawableSize(sdl_.window, &drawable_.x, &drawable_.y);
    ui_ = tp::layout_ui(app_.engine(), glm::vec2(drawable_));
    const tp::UiPointerState& pointer = pointer_.state();
    const Picture picture = picture_of(app_.engine(), ui_, pointer.hovered, pointer.pressed, drawable_);
    return redraw_.should_draw(picture, had_events_, static_cast<double>(SDL_GetTicks64()) / 1000.0);
}

int PlayerLoop::run(const CommandLine& cl) {
    // Scripts run as fast as they can; play keeps to vsync, or to the frame limit where vsync fails.
    // The browser paces frames itself (run_in_browser).
#ifndef __EMSCRIPTEN__
    if (scripted_)
        SDL_GL_SetSwapInterval(0);
    else if (SDL_GL_SetSwapInterval(1) != 0)
        tp::log("Player: no vsync; the frame limiter keeps the pace");
    if (!scripted_) fps_limit_ = frame_limit(sdl_.window);
#endif
    if (scripted_ && !start_script(cl.script)) return 2;
    if (!start_renderers()) return 1;
#ifndef __EMSCRIPTEN__
    // A desktop has keys: each HUD button shows its own.
    app_.engine().on_scene_loaded = [shown = std::move(app_.engine().on_scene_loaded)](tp::Scene& scene) {
        if (shown) shown(scene);
        label_keys(scene);
    };
#endif
    app_.start();
    // Play on a store that keeps nothing is never silent.
    if (const std::string& problem = app_.prefs().problem(); !problem.empty())
        show_message_box(cl, false, "Your progress will not be saved: " + problem + ".");
    SDL_GL_GetDrawableSize(sdl_.window, &drawable_.x, &drawable_.y);
    app_.set_screen(drawable_);
    if (!cl.record.empty()) {
        if (!(recorder_ = Recorder::open(cl.record, app_))) return 2;
    }
    frequency_ = static_cast<double>(SDL_GetPerformanceFrequency());
    last_ = frame_started_ = SDL_GetPerformanceCounter();
#ifdef __EMSCRIPTEN__
    if (!scripted_) web::pause_with_page(app_.engine());
    web::run_in_browser([this] { return turn(); },
                        [this] {
                            audio_.close();
                            web::page_finished(quit_, exit_code_);
                        });
#else
    while (turn()) {
    }
    audio_.close();
    return exit_code_;
#endif
}

}  // namespace

void show_message_box(const CommandLine& cl, bool error, const std::string& text) {
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    const bool display = !driver || (std::string(driver) != "offscreen" && std::string(driver) != "dummy");
    if (cl.script.empty() && display)
        SDL_ShowSimpleMessageBox(error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING, "Tarpeth",
                                 text.c_str(), nullptr);
}

int run_player(const CommandLine& cl) {
    SdlSession sdl;
    if (!open_window(sdl)) return 1;
    PlayerLoop loop(sdl, cl);
    return loop.run(cl);
}

}  // namespace app
