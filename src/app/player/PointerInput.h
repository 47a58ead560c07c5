// PointerInput: turns the window's SDL events into the game's input. Taps (mouse or touch) hit the
// topmost widget under the pointer; a tap released on the button it went down on clicks it, run by
// run_clicks() just before the next frame (as a press by name, delivered in that frame). The widget under a held finger is also reported as a
// held virtual button by name (the HUD's gas, brake and steering buttons). One-finger drags and the
// scroll wheel feed Input's drag and scroll; keys are named as SDL names them ("Escape", "F",
// "Up"), and WASD or the arrows also drive the "Horizontal" and "Vertical" axes.
// Depends on SDL2 events, core Input and the player's UI layout. Limits: hit tests use the layout
// last drawn, which is what the player saw.
#pragma once

#include <SDL.h>

#include <glm/glm.hpp>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/UiLayout.h"
#include "platform/render/gl/UiRenderer.h"

namespace tp {
class Engine;
class Button;
}  // namespace tp

namespace app {

class PointerInput {
public:
    explicit PointerInput(tp::Engine& engine) : engine_(engine) {}

    // pixel_scale: drawable pixels per window coordinate (high-DPI screens).
    void handle(const SDL_Event& event, const tp::UiFrame& ui, glm::vec2 drawable, glm::vec2 pixel_scale);
    // A tap at that point (down and up), as the script's `tap X Y` gives it.
    void tap(glm::vec2 point, const tp::UiFrame& ui);
    // Presses the buttons tapped since the last frame (each still active and interactable), by
    // name in the next frame where the name finds the button, else at once.
    void run_clicks();
    // A tap clicked a button that its name does not find (an earlier active object has the name).
    std::function<void(const std::string& name)> on_unnamed_click;
    tp::UiPointerState state() const { return {hovered_, pressed_}; }
    // The last layout is about to go stale (an engine step follows).
    void forget_layout() { hovered_ = nullptr; }

private:
    struct Finger {
        const tp::Button* pressed = nullptr;
        std::vector<std::string> held;
    };
    void pointer_down(long id, glm::vec2 p, const tp::UiFrame& ui);
    void pointer_up(long id, glm::vec2 p, const tp::UiFrame& ui);
    void key(const SDL_KeyboardEvent& e, bool down);
    void update_axes();

    tp::Engine& engine_;
    std::map<long, Finger> fingers_;
    std::vector<tp::Button*> clicks_;
    const tp::Button* hovered_ = nullptr;
    const tp::Button* pressed_ = nullptr;
    std::map<SDL_FingerID, glm::vec2> touches_;
    bool mouse_down_ = false;
};

}  // namespace app
