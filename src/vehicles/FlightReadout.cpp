/*
 * Each frame update takes the driven vehicle's mode for visibility, then rounds its height and
 * nose direction into two numbers that reading formats; the last pair is kept, so the string is
 * rebuilt only on a change.
 */
#include "vehicles/FlightReadout.h"

#include <cmath>
#include <cstdio>

#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"
#include "vehicles/ControlsSwitcher.h"

namespace game {

namespace {

// The second fmod brings negative turns into range, so -90 becomes 270; rounding 359.7 still gives
// 360, which becomes 0.
int whole_heading(float degrees) {
    const int h = static_cast<int>(std::lround(std::fmod(std::fmod(degrees, 360.0f) + 360.0f, 360.0f)));
    return h == 360 ? 0 : h;
}

}  // namespace

std::string FlightReadout::reading(float altitude, float heading) {
    static constexpr const char* kPoints[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    const int h = whole_heading(heading);
    char out[48];
    // Each point spans 45 degrees: 22 gives 89 / 90 = 0, N; 23 gives 91 / 90 = 1, NE; 338 gives 8,
    // wrapped to N.
    std::snprintf(out, sizeof out, "ALT %ld m  HDG %03d %s", std::lround(altitude), h,
                  kPoints[((h * 2 + 45) / 90) % 8]);
    return out;
}

void FlightReadout::update() {
    tp::GameObject* driven = vehicle ? vehicle() : nullptr;
    const ControlsSwitcher* wings = driven ? switcher_.on(*driven) : nullptr;
    const bool flying = wings && wings->currentControl == Control::Aeroplane;
    if (shown && shown->active_self() != flying) shown->set_active(flying);
    if (!flying || !shown) return;
    const glm::vec3 at = driven->transform().position(), nose = driven->transform().forward();
    const int altitude = static_cast<int>(std::lround(at.y));
    const int heading = whole_heading(glm::degrees(std::atan2(nose.x, nose.z)));
    if (altitude == altitude_ && heading == heading_) return;
    altitude_ = altitude;
    heading_ = heading;
    if (text) text->text = reading(at.y, static_cast<float>(heading));
}

}  // namespace game
