// Touch input: HUD controls that feed the engine's virtual axes. A VirtualAxis turns two held HUD
// buttons (by name, as the host reports them through Input::set_button_held) into an axis value
// every frame, moving towards -1, 0 or 1 at `sensitivity` per second (0: at once), and writes it
// into Input, where CarUserControl and the aeroplane's input read it. A VirtualJoystick writes a
// stick position (set by the HUD from the drag) into its axes. Both write only when their value
// changes, so an idle HUD leaves the axes to the keyboard and the runner. Depends on core Input.
// Limits: the axis written in a frame's update is read by the next frame's physics steps.
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Input.h"

namespace tp {

class VirtualAxis : public Component {
public:
    std::string axis_name = "Horizontal";
    std::string positive_button;  // e.g. "Right" or "Gas"
    std::string negative_button;  // e.g. "Left" or "Brake"
    float sensitivity = 0.0f;     // axis units per second; 0 jumps

    float value() const { return value_; }

    void update() override;
    void on_disable() override;  // lets go of the axis

private:
    void find_ids();
    float value_ = 0.0f;
    bool have_ids_ = false;  // the names' ids, found on the first frame
    InputId axis_, positive_, negative_;
};

class VirtualJoystick : public Component {
public:
    std::string horizontal_axis = "Horizontal";
    std::string vertical_axis = "Vertical";
    float radius = 100.0f;      // pixels of drag for a full deflection
    bool use_vertical = false;  // the car HUD's stick only steers

    // The HUD reports the stick's offset from its centre in pixels; release() centres it.
    void set_offset(glm::vec2 pixels);
    void release() { set_offset(glm::vec2(0.0f)); }
    glm::vec2 position() const { return position_; }  // -1..1 per axis

    void update() override;
    void on_disable() override;

private:
    void find_ids();
    glm::vec2 position_{0.0f};
    bool have_ids_ = false;
    InputId horizontal_, vertical_;
    glm::vec2 written_{0.0f};  // what this stick last wrote into the axes
};

}  // namespace tp
