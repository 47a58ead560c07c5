/*
 * Routes SDL mouse, touch, key and controller events into the engine's input. Every pointer goes
 * through pointer_down and pointer_up, which keep one Finger per id in fingers_: the press holds
 * names and remembers the button, and the release lets those names go and may add a click to
 * clicks_. Clicks wait there until run_clicks passes them on, so it has to be called between event
 * handling and the next engine step. Driving keys and pad axes meet in update_axes, which
 * recomputes both axes from current state instead of adding up events.
 */
#include "app/player/PointerInput.h"

#include <algorithm>
#include <cmath>

#include "app/KeyBindings.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"

namespace app {
namespace {

// The mouse shares fingers_ with the touches, so it needs an id of its own.
constexpr long kMouse = -1;
constexpr float kScrollPerNotch = 0.1f;  // one wheel notch, as the scroll axis counts it
constexpr float kStickDeadZone = 0.15f;  // a resting stick is not quite centred

// Asks SDL for the keys' present state, so letting go of W while Up is still down keeps the
// direction held.
bool held(const char* a, const char* b) {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    return keys[SDL_GetScancodeFromName(a)] || keys[SDL_GetScancodeFromName(b)];
}

}  // namespace

// Holds up to two names: the button's object and the node actually hit, which may be a child such
// as a label inside that button.
void PointerInput::pointer_down(long id, glm::vec2 p, const tp::UiFrame& ui) {
    Finger f;
    const int node = tp::hit_test(ui, p);
    if (tp::Button* b = tp::button_at(ui, node)) {
        f.pressed = b;
        f.held.push_back(b->game_object().name);
    }
    if (node >= 0) {
        const std::string& name = ui.nodes[static_cast<size_t>(node)].object->name;
        // When the node hit is the button's own object, its name is already in the list and is not
        // added twice.
        if (std::find(f.held.begin(), f.held.end(), name) == f.held.end()) f.held.push_back(name);
    }
    for (auto& n : f.held) engine_.input().set_button_held(n, true);
    // Has to come before the move below, which empties f. The latest pointer to go down decides
    // what is shown as pressed.
    pressed_ = f.pressed;
    fingers_[id] = std::move(f);
}

// Releases the names stored at the press, not those under the pointer now, so a finger that slid
// off a pedal still lets it go. A release with no recorded press does nothing.
void PointerInput::pointer_up(long id, glm::vec2 p, const tp::UiFrame& ui) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    Finger f = std::move(it->second);
    fingers_.erase(it);
    for (auto& n : f.held) engine_.input().set_button_held(n, false);
    if (pressed_ == f.pressed) pressed_.reset();
    // A tap clicks when it lets go on the button it went down on.
    tp::Button* b = tp::button_at(ui, tp::hit_test(ui, p));
    if (b && f.pressed.refers_to(b)) clicks_.push_back(b);
}

// Brings all positions to drawable pixels: mouse events come in window coordinates, touches as
// fractions of the window. With an 800-wide window and a 1600-wide drawable, mouse x 100 and touch
// x 0.125 both become 200.
void PointerInput::handle(const SDL_Event& e, const tp::UiFrame& ui, glm::vec2 drawable,
                          glm::vec2 pixel_scale) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL also sends mouse events made up from touches; without this check one tap would
            // be handled twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouse_down_ = true;
            pointer_down(kMouse, glm::vec2(e.button.x, e.button.y) * pixel_scale, ui);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouse_down_ = false;
            pointer_up(kMouse, glm::vec2(e.button.x, e.button.y) * pixel_scale, ui);
            break;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            const glm::vec2 p = glm::vec2(e.motion.x, e.motion.y) * pixel_scale;
            hovered_ = tp::button_at(ui, tp::hit_test(ui, p));
            if (mouse_down_)
                engine_.input().queue_drag(glm::vec2(e.motion.xrel, e.motion.yrel) * pixel_scale);
            break;
        }
        case SDL_MOUSEWHEEL:
            engine_.input().queue_scroll(static_cast<float>(e.wheel.y) * kScrollPerNotch);
            break;
        case SDL_FINGERDOWN: {
            const glm::vec2 p{e.tfinger.x * drawable.x, e.tfinger.y * drawable.y};
            touches_[e.tfinger.fingerId] = p;
            pointer_down(static_cast<long>(e.tfinger.fingerId), p, ui);
            break;
        }
        case SDL_FINGERUP: {
            const glm::vec2 p{e.tfinger.x * drawable.x, e.tfinger.y * drawable.y};
            touches_.erase(e.tfinger.fingerId);
            pointer_up(static_cast<long>(e.tfinger.fingerId), p, ui);
            break;
        }
        case SDL_FINGERMOTION:
            touches_[e.tfinger.fingerId] = {e.tfinger.x * drawable.x, e.tfinger.y * drawable.y};
            // With two or more fingers down, as when steering and holding the gas, movement is not
            // a drag.
            if (touches_.size() == 1)
                engine_.input().queue_drag({e.tfinger.dx * drawable.x, e.tfinger.dy * drawable.y});
            break;
        case SDL_KEYDOWN:
            key(e.key, true);
            break;
        case SDL_KEYUP:
            key(e.key, false);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // Here `which` is a device index, but in the removal event it is the joystick instance
            // id, the key of pads_.
            controller_added(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            controller_removed(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            controller_button(e.cbutton, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            controller_axis(e.caxis);
            break;
        default:
            break;
    }
}

PointerInput::~PointerInput() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

void PointerInput::key(const SDL_KeyboardEvent& e, bool down) {
    // By position: the scancode's name, whatever the layout prints on the key.
    std::string name = SDL_GetScancodeName(e.keysym.scancode);
    if (name.empty()) return;
    if (name == "AC Back") name = "Escape";  // the phone's back key
    // A HUD button's key clicks it while it is shown, as a tap would (F does what FLY does).
    if (const KeyBinding* b = binding_for_key(name); b && b->kind == KeyBinding::Kind::Click) {
        if (const tp::Handle<tp::Component> button = engine_.find_clickable(b->button)) {
            if (down && !e.repeat) engine_.input().queue_press(button);
            // Cleared on press and release alike, so the game does not also see the key as held.
            // This covers a key that went down while the button was hidden and comes up after it
            // appeared.
            engine_.input().set_key_held(name, false);
            return;
        }
    }
    // Auto-repeat sends further key-down events; only the first counts as a press, while the held
    // state simply stays true.
    if (down && !e.repeat) engine_.input().queue_key_down(name);
    engine_.input().set_key_held(name, down);
    switch (e.keysym.scancode) {
        case SDL_SCANCODE_W:
        case SDL_SCANCODE_A:
        case SDL_SCANCODE_S:
        case SDL_SCANCODE_D:
        case SDL_SCANCODE_UP:
        case SDL_SCANCODE_DOWN:
        case SDL_SCANCODE_LEFT:
        case SDL_SCANCODE_RIGHT:
            update_axes();
            break;
        default:
            break;
    }
}

void PointerInput::controller_added(int device_index) {
    if (!SDL_IsGameController(device_index)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(device_index);
    if (!pad) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    // Opening a pad that is already open adds a reference in SDL, so the extra one is given back
    // and pads_ keeps a single one to close.
    if (pads_.count(id)) {
        SDL_GameControllerClose(pad);
        return;
    }
    pads_[id] = pad;
    const char* name = SDL_GameControllerName(pad);
    tp::log(std::string("Player: game controller ") + (name ? name : "(unnamed)"));
}

void PointerInput::controller_removed(SDL_JoystickID id) {
    auto it = pads_.find(id);
    if (it == pads_.end()) return;
    SDL_GameControllerClose(it->second);
    pads_.erase(it);
    // A removed pad sends no more axis events, so a trigger held at that moment would otherwise
    // keep driving the axes.
    pad_axes_ = {0, 0};
    pad_gas_ = pad_brake_ = 0;
    update_axes();
}

void PointerInput::controller_button(const SDL_ControllerButtonEvent& e, bool down) {
    // Keys for what has a key; the HUD's own buttons, by name, for the rest (only while shown).
    auto as_key = [&](const char* name) {
        if (down) engine_.input().queue_key_down(name);
        engine_.input().set_key_held(name, down);
    };
    auto as_button = [&](const char* name) {
        if (down)
            if (const tp::Handle<tp::Component> button = engine_.find_clickable(name))
                engine_.input().queue_press(button);
    };
    // Handled ahead of the bindings, so Back stays Escape whatever they contain.
    if (e.button == SDL_CONTROLLER_BUTTON_BACK) return as_key("Escape");
    const char* pad = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.button));
    const KeyBinding* b = pad ? binding_for_pad(pad) : nullptr;
    if (!b) return;
    // Click acts on the press alone; Hold and GameKey need the release as well, or they would stay
    // held.
    switch (b->kind) {
        case KeyBinding::Kind::Click:
            as_button(b->button);
            break;
        case KeyBinding::Kind::Hold:
            engine_.input().set_button_held(b->button, down);
            break;
        case KeyBinding::Kind::GameKey:
            as_key(b->key);
            break;
    }
}

void PointerInput::controller_axis(const SDL_ControllerAxisEvent& e) {
    // The raw range is -32768 to 32767, so full left gives slightly less than -1 and is clamped.
    const float v = std::clamp(static_cast<float>(e.value) / 32767.0f, -1.0f, 1.0f);
    switch (e.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            pad_axes_.x = std::abs(v) < kStickDeadZone ? 0.0f : v;
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            pad_gas_ = std::max(0.0f, v);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            pad_brake_ = std::max(0.0f, v);
            break;
        default:
            return;
    }
    // Each event carries a single axis, so both triggers are remembered and combined here: gas 0.8
    // with brake 0.3 gives 0.5.
    pad_axes_.y = pad_gas_ - pad_brake_;
    update_axes();
}

void PointerInput::update_axes() {
    const float h = (held("D", "Right") ? 1.0f : 0.0f) - (held("A", "Left") ? 1.0f : 0.0f) + pad_axes_.x;
    const float v = (held("W", "Up") ? 1.0f : 0.0f) - (held("S", "Down") ? 1.0f : 0.0f) + pad_axes_.y;
    engine_.input().set_axis("Horizontal", std::clamp(h, -1.0f, 1.0f));
    engine_.input().set_axis("Vertical", std::clamp(v, -1.0f, 1.0f));
}

void PointerInput::tap(glm::vec2 point, const tp::UiFrame& ui) {
    // Differs from kMouse, so a scripted tap does not replace the entry of a mouse button being
    // held.
    constexpr long kScriptTap = -2;
    pointer_down(kScriptTap, point, ui);
    pointer_up(kScriptTap, point, ui);
}

void PointerInput::run_clicks() {
    auto clicks = std::move(clicks_);
    // A moved-from vector has no guaranteed contents, so it is cleared explicitly; otherwise old
    // clicks could run again.
    clicks_.clear();
    for (const tp::Handle<tp::Button>& clicked : clicks) {
        tp::Button* b = clicked.get();
        // The button may have been destroyed, hidden or disabled since the tap, so its state is
        // checked again here.
        if (!b || !b->is_active_and_enabled() || !b->interactable()) continue;
        // Pressed as the runner presses, at the start of the next frame, so a recorded `press`
        // replays at the same moment.
        engine_.input().queue_press(tp::Handle<tp::Component>(b));
    }
}

}  // namespace app
