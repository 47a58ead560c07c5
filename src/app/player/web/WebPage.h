// WebPage: the player's side of the browser page (web/index.html, web/pre.js). The page mounts
// the persistent file system, fetches a runner script given as ?script=FILE, sizes the canvas and
// shows the loading bar; this side runs the frames, reports the first frame and the end of a run,
// hands screenshots to the page and follows the page's visibility.
// Depends on emscripten. Limits: one player per page.
#pragma once

#include <functional>
#include <string>

struct SDL_Window;

namespace tp {
class Engine;
}

namespace app::web {

// Runs `frame` once an animation frame until it returns false, then calls `finished`. Never
// returns: the caller's locals stay alive for the frames.
[[noreturn]] void run_in_browser(std::function<bool()> frame, std::function<void()> finished);
// The page goes to the background (hidden tab, phone locked) and back: the app pauses and resumes.
void pause_with_page(tp::Engine& engine);
// The page keeps the canvas fitted to the window (a phone turned, a window resized); SDL hears of a
// new size only for windows it resizes itself, so the window takes the canvas's size here. True
// when it changed (the frame is then laid out and drawn afresh).
bool follow_canvas(SDL_Window* window);
// After each turn: whether it drew. While nothing is drawn the turns run off a 16 ms timer
// instead of animation frames, which keep the browser's compositor busy even for a still canvas.
void turn_done(bool drew);
void frame_shown();                         // the page notes the first frame
void export_file(const std::string& path);  // a screenshot: the page may upload it
void page_finished(bool quit, int exit_code);

}  // namespace app::web
