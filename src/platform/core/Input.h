// Input: what the player did this frame, fed by the host (SDL events in the player, script commands
// in the headless runner) and read by components. Keys are named ("Escape", "F", "W", "Up", ...).
// Virtual axes ("Horizontal", "Vertical") and buttons come from the HUD's touch controls, the
// keyboard, or the runner's axis/hold commands. Presses queued by name reach buttons at the start
// of the next frame.
// A name is looked up once: id(name) gives an InputId that the frame's reads use (an index, no
// string compare). Keys, axes and buttons share the names but not their state: the key "Left" and
// the HUD button "Left" are held apart. The queries by name remain for rare reads and for tests.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Handle.h"

namespace tp {

class Component;

struct InputId {
    uint32_t index = 0;  // 0: no name (reads as nothing held, axis 0)
    explicit operator bool() const { return index != 0; }
};

class Input {
public:
    InputId id(std::string_view name);          // the name's id, made on first use
    InputId find(std::string_view name) const;  // empty when never used

    // Host side, between frames.
    void queue_key_down(std::string_view key) { queued_down_.push_back(id(key)); }
    void set_key_held(std::string_view key, bool held) { at(id(key)).key_held = held; }
    // A press of that clickable component (a button), delivered at the start of the next frame.
    // Code hands over the component; names are resolved where people use them (Engine::find_clickable).
    void queue_press(Handle<Component> clickable) { queued_presses_.push_back(clickable); }
    void set_axis(std::string_view axis, float value) { set_axis(id(axis), value); }
    void set_axis(InputId axis, float value) {
        at(axis).axis = value;
        at(axis).axis_set = true;
    }
    void set_button_held(std::string_view button, bool held);
    void queue_drag(glm::vec2 delta) { queued_drag_ += delta; }
    void queue_scroll(float s) { queued_scroll_ += s; }

    // Frame loop: moves what was queued into this frame's state; returns the presses to deliver.
    std::vector<Handle<Component>> begin_frame();

    // While blocked (a full-screen advert covers the game) every read answers nothing held; what
    // the host holds shows again once it lifts.
    void set_blocked(bool blocked) { blocked_ = blocked; }
    bool blocked() const { return blocked_; }

    // Component side, during a frame.
    bool key_down(InputId key) const { return get(key).key_down; }  // went down this frame
    bool key_held(InputId key) const { return get(key).key_held || get(key).key_down; }
    float axis(InputId axis) const { return get(axis).axis; }
    bool button_held(InputId button) const { return get(button).button_held; }
    bool button_down(InputId button) const { return get(button).button_down; }  // went down this frame
    bool key_down(std::string_view key) const { return key_down(find(key)); }
    bool key_held(std::string_view key) const { return key_held(find(key)); }
    float axis(std::string_view name) const { return axis(find(name)); }
    bool button_held(std::string_view button) const { return button_held(find(button)); }
    bool button_down(std::string_view button) const { return button_down(find(button)); }
    glm::vec2 drag() const { return blocked_ ? glm::vec2(0.0f) : drag_; }  // pixels moved this frame by a one-finger drag
    float scroll() const { return blocked_ ? 0.0f : scroll_; }

    // What the host has fed since the last frame and what it holds, by name, for a recorder of the
    // session (made on each call: not for the frame's path).
    std::vector<std::string> queued_keys_down() const;
    const std::vector<Handle<Component>>& queued_presses() const { return queued_presses_; }
    std::set<std::string, std::less<>> held_keys() const;
    std::map<std::string, float, std::less<>> axes() const;  // every axis ever set
    std::set<std::string, std::less<>> held_buttons() const;
    std::set<std::string, std::less<>> queued_buttons_down() const;
    glm::vec2 queued_drag() const { return queued_drag_; }
    float queued_scroll() const { return queued_scroll_; }

private:
    struct State {
        float axis = 0.0f;
        bool axis_set = false;
        bool key_down = false;
        bool key_held = false;
        bool button_held = false;
        bool button_down = false;
        bool button_down_queued = false;
    };
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    State& at(InputId id) { return states_[id.index]; }
    const State& get(InputId id) const { return states_[blocked_ ? 0 : id.index]; }

    std::unordered_map<std::string, uint32_t, NameHash, std::equal_to<>> ids_;
    std::vector<State> states_ = std::vector<State>(1);  // [0] stands for every unknown name
    std::vector<std::string> names_ = std::vector<std::string>(1);  // by id
    std::vector<InputId> queued_down_;
    std::vector<InputId> down_;  // keys down this frame
    std::vector<InputId> buttons_down_queued_;
    std::vector<InputId> buttons_down_;
    std::vector<Handle<Component>> queued_presses_;
    glm::vec2 queued_drag_{0.0f};
    glm::vec2 drag_{0.0f};
    float queued_scroll_ = 0.0f;
    float scroll_ = 0.0f;
    bool blocked_ = false;
};

}  // namespace tp
