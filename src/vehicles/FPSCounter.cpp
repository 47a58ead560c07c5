/*
 * Counts a timer down by smoothed frame time, samples the frame rate when it runs out, and
 * rewrites the text from the display pattern.
 */
#include "vehicles/FPSCounter.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/ui/Widgets.h"

namespace game {

void FPSCounter::update() {
    if (engine().input().key_down(kDeveloperKey)) shown = !shown;
    if (m_Text) m_Text->set_enabled(shown);
    const float d = time().smooth_delta_time;
    if (timer <= 0.0f)
        timer = refresh;
    else
        timer -= d;
    // A frame time of 1/59.9 s gives 59, as the fraction is cut off; a zero frame time keeps the
    // old value.
    if (timer <= 0.0f && d > 0.0f) avgFramerate = std::trunc(1.0f / d);
    if (!m_Text) return;
    std::string out = display;
    const std::string number = std::to_string(static_cast<long long>(avgFramerate));
    for (size_t at = out.find("{0}"); at != std::string::npos; at = out.find("{0}", at + number.size()))
        out.replace(at, 3, number);
    m_Text->text = out;
}

}  // namespace game
