/*
 * Drives the player's frames from the browser's main loop and passes events to handlers the page
 * may have set on Module. run_in_browser() stores the callbacks in the one static Loop, where
 * step_loop() finds them on each turn. turn_done() changes the pace of that same loop, so it
 * belongs inside a running frame.
 */
#include "app/player/web/WebPage.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <SDL.h>

#include "platform/core/Engine.h"

extern "C" void tarpeth_sdl_helpers();  // web/library.js

namespace app::web {
namespace {

struct Loop {
    std::function<bool()> frame;
    std::function<void()> finished;
};
Loop loop;

// UTF8ToString turns the C string's address into a JavaScript string. Without a handler on the
// page the event is dropped.
EM_JS(void, tarpeth_page_event, (const char* name, int a, int b), {
    if (Module.tarpethPage) Module.tarpethPage(UTF8ToString(name), a, b);
});

EM_JS(void, tarpeth_page_file, (const char* path), {
    if (Module.tarpethFile) Module.tarpethFile(UTF8ToString(path));
});

EM_JS(void, tarpeth_page_tick, (), {
    if (Module.tarpethTick) Module.tarpethTick();
});

void step_loop(void*) {
    // `frame` must not be empty, while `finished` may be. The page's tick also follows the last
    // frame, before `finished` runs, and the loop is cancelled first so that no further turn
    // starts.
    const bool more = loop.frame();
    tarpeth_page_tick();  // the page saves what the frame changed
    if (more) return;
    emscripten_cancel_main_loop();
    if (loop.finished) loop.finished();
}

// The engine comes back as the bare pointer given at registration, so it has to outlive the
// callback.
EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void* engine) {
    static_cast<tp::Engine*>(engine)->set_application_paused(e->hidden != 0);
    return EM_FALSE;
}

}  // namespace

void run_in_browser(std::function<bool()> frame, std::function<void()> finished) {
    tarpeth_sdl_helpers();
    loop = {std::move(frame), std::move(finished)};
    // Once an animation frame, scripted or not: running a script's frames back to back
    // (setImmediate) would starve the page's timers and IndexedDB, and so the saving of the store.
    emscripten_set_main_loop_arg(step_loop, nullptr, 0, 0);
    emscripten_unwind_to_js_event_loop();
}

void pause_with_page(tp::Engine& engine) {
    emscripten_set_visibilitychange_callback(&engine, EM_FALSE, on_visibility);
}

bool follow_canvas(SDL_Window* window) {
    int canvas_w = 0, canvas_h = 0, w = 0, h = 0;
    if (emscripten_get_canvas_element_size("#canvas", &canvas_w, &canvas_h) != EMSCRIPTEN_RESULT_SUCCESS)
        return false;
    SDL_GetWindowSize(window, &w, &h);
    // A canvas without area is ignored and the window keeps its size; an equal size returns false,
    // so there is no new layout each frame.
    if (canvas_w <= 0 || canvas_h <= 0 || (canvas_w == w && canvas_h == h)) return false;
    SDL_SetWindowSize(window, canvas_w, canvas_h);
    return true;
}

void turn_done(bool drew) {
    constexpr int kStillTurns = 30;
    static int still = 0;
    static bool on_timer = false;
    // The 30th still turn in a row switches to the timer, and a single drawn one switches back.
    // Timing is set only on a switch, not on every turn.
    still = drew ? 0 : still + 1;
    const bool timer = still >= kStillTurns;
    if (timer == on_timer) return;
    on_timer = timer;
    if (timer)
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, 16);
    else
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
}

void frame_shown() {
    static bool first = true;
    if (!first) return;
    first = false;
    tarpeth_page_event("first-frame", 0, 0);
}

void export_file(const std::string& path) {
    tarpeth_page_file(path.c_str());
}

void page_finished(bool quit, int exit_code) {
    tarpeth_page_event(quit ? "quit" : "done", exit_code, 0);
}

}  // namespace app::web
