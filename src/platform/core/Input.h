// Input: what the player did this frame, fed by the host (SDL events in the player, script commands
// in the headless runner) and read by components. Keys are named ("Escape", "F", "W", "Up", ...).
// Virtual axes ("Horizontal", "Vertical") and buttons come from the HUD's touch controls, the
// keyboard, or the runner's axis/hold commands. Presses queued by name reach buttons at the start
// of the next frame.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace tp {

class Input {
public:
    // Host side, between frames.
    void queue_key_down(std::string_view key) { queued_down_.emplace_back(key); }
    void set_key_held(std::string_view key, bool held);
    void queue_press(std::string_view button_name) { queued_presses_.emplace_back(button_name); }
    void set_axis(std::string_view axis, float value) { axes_[std::string(axis)] = value; }
    void set_button_held(std::string_view button, bool held);
    void queue_drag(glm::vec2 delta) { queued_drag_ += delta; }
    void queue_scroll(float s) { queued_scroll_ += s; }

    // Frame loop: moves what was queued into this frame's state; returns the presses to deliver.
    std::vector<std::string> begin_frame();

    // Component side, during a frame.
    bool key_down(std::string_view key) const;  // went down this frame
    bool key_held(std::string_view key) const;
    float axis(std::string_view axis) const;
    bool button_held(std::string_view button) const;
    bool button_down(std::string_view button) const;  // went down this frame
    glm::vec2 drag() const { return drag_; }           // pixels moved this frame by a one-finger drag
    float scroll() const { return scroll_; }

    // What the host has fed since the last frame and what it holds, for a recorder of the session.
    const std::vector<std::string>& queued_keys_down() const { return queued_down_; }
    const std::vector<std::string>& queued_presses() const { return queued_presses_; }
    const std::set<std::string, std::less<>>& held_keys() const { return held_; }
    const std::map<std::string, float, std::less<>>& axes() const { return axes_; }
    const std::set<std::string, std::less<>>& held_buttons() const { return buttons_held_; }
    const std::set<std::string, std::less<>>& queued_buttons_down() const { return buttons_down_queued_; }
    glm::vec2 queued_drag() const { return queued_drag_; }
    float queued_scroll() const { return queued_scroll_; }

private:
    std::vector<std::string> queued_down_;
    std::vector<std::string> queued_presses_;
    std::set<std::string, std::less<>> down_;
    std::set<std::string, std::less<>> held_;
    std::map<std::string, float, std::less<>> axes_;
    std::set<std::string, std::less<>> buttons_held_;
    std::set<std::string, std::less<>> buttons_down_queued_;
    std::set<std::string, std::less<>> buttons_down_;
    glm::vec2 queued_drag_{0.0f};
    glm::vec2 drag_{0.0f};
    float queued_scroll_ = 0.0f;
    float scroll_ = 0.0f;
};

}  // namespace tp
