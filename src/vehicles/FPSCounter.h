// FPSCounter: the developer's frames-per-second read-out. Every `refresh` seconds (of smoothed
// frame time) it measures 1 / frame time as a whole number, and every frame it writes `display`
// with "{0}" replaced by that number into its text ("60 FPS"). The text is on show only while
// `shown`: off by default, so players never see it; the developer key (F8) flips it.
// Depends on: platform core, ui Text. Limits: with `refresh` 0 it measures every frame; without a
// text it only measures.
#pragma once

#include <string>

#include "platform/core/Component.h"

namespace tp {
class Text;
}

namespace game {

class FPSCounter : public tp::Component {
public:
    float timer = 0.0f;    // seconds left until the next measurement
    float refresh = 0.0f;  // seconds between measurements
    float avgFramerate = 0.0f;
    std::string display = "{0} FPS";
    tp::Text* m_Text = nullptr;
    bool shown = false;
    static constexpr const char* kDeveloperKey = "F8";

    void update() override;
};

}  // namespace game
