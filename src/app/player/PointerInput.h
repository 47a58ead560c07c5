// PointerInput: turns the window's SDL events into the game's input. Taps (mouse or touch) hit the
// topmost widget under the pointer; a tap released on the button it went down on clicks it, run by
// run_clicks() just before the next frame (as a press by name, delivered in that frame). The widget
// under a held finger is also reported as a held virtual button by name (the HUD's gas, brake and
// steering buttons). One-finger drags and the
// scroll wheel feed Input's drag and scroll. Keys are named by their position, as SDL names the
// scancode on a US layout ("Escape", "F", "Up"), so W A S D drive on any layout (Z Q S D on AZERTY);
// WASD or the arrows drive the "Horizontal" and "Vertical" axes. A game controller's left stick
// steers, its right trigger gives gas and its left one brakes. The HUD's buttons have keys and pad
// buttons of their own (KeyBindings): one clicks its button while it is shown, as a tap would, or
// holds it (the hand brake); Back is the back key (Escape).
// Buttons are held as handles: one destroyed between the tap and the next frame (a scene load, a
// panel closed) is skipped, never touched.
// Depends on SDL2 events, core Input and the player's UI layout. Limits: hit tests use the layout
// last drawn, which is what the player saw.
#pragma once

#include <SDL.h>

#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/render/gl/UiRenderer.h"
#include "platform/ui/UiLayout.h"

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
    // Presses the buttons tapped since the last frame (each still active and interactable) at the
    // start of the next frame.
    void run_clicks();
    tp::UiPointerState state() const { return {hovered_.get(), pressed_.get()}; }
    // The last layout is about to go stale (an engine step follows).
    void forget_layout() { hovered_.reset(); }

private:
    struct Finger {
        tp::Handle<tp::Button> pressed;
        std::vector<std::string> held;
    };
    void pointer_down(long id, glm::vec2 p, const tp::UiFrame& ui);
    void pointer_up(long id, glm::vec2 p, const tp::UiFrame& ui);
    void key(const SDL_KeyboardEvent& e, bool down);
    void controller_button(const SDL_ControllerButtonEvent& e, bool down);
    void controller_axis(const SDL_ControllerAxisEvent& e);
    void controller_added(int device_index);
    void controller_removed(SDL_JoystickID id);
    void update_axes();

    tp::Engine& engine_;
    std::map<long, Finger> fingers_;
    std::vector<tp::Handle<tp::Button>> clicks_;
    tp::Handle<tp::Button> hovered_;
    tp::Handle<tp::Button> pressed_;
    std::map<SDL_FingerID, glm::vec2> touches_;
    bool mouse_down_ = false;
    // Open game controllers by joystick id, and the pad's share of the two axes.
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    glm::vec2 pad_axes_{0, 0};
    float pad_gas_ = 0, pad_brake_ = 0;

public:
    ~PointerInput();
    PointerInput(const PointerInput&) = delete;
    PointerInput& operator=(const PointerInput&) = delete;
};

}  // namespace app
