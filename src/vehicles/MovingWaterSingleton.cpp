/*
 * Computes the texture offset and alpha from game time alone, so nothing accumulates between
 * frames; the colour read in start is the base for later writes, and one run-wide flag gates
 * update on every instance.
 */
#include "vehicles/MovingWaterSingleton.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Mesh.h"

namespace game {

void MovingWaterSingleton::start() {
    if (!m_SelfMaterial) {
        tp::log("MovingWaterSingleton: Error, please supply a material");
        engine().run_state<WaterPlaying>().playing = false;
        return;
    }
    cachedColor = m_SelfMaterial->color;
}

void MovingWaterSingleton::update() {
    if (!m_SelfMaterial || !engine().run_state<WaterPlaying>().playing) return;
    const double t = time().time;
    // The phase is taken in double and narrowed only after the sine: rate 0.2 and amplitude 0.07
    // at t = 5 give about 0.059.
    auto sin_wave = [t](float rate, float amplitude, float offset) {
        return static_cast<float>(std::sin(t * rate)) * amplitude + offset;
    };
    auto cos_wave = [t](float rate, float amplitude, float offset) {
        return static_cast<float>(std::cos(t * rate)) * amplitude + offset;
    };
    float x = sin_wave(m_sinePeriodXY.x, m_sineAmplitudeXY.x, m_sineOffsetXY.x);
    float y = cos_wave(m_sinePeriodXY.y, m_sineAmplitudeXY.y, m_sineOffsetXY.y);
    if (m_useSecondSineWave) {
        x += sin_wave(m_sinePeriodXY2.x, m_sineAmplitudeXY2.x, m_sineOffsetXY2.x);
        y += cos_wave(m_sinePeriodXY2.y, m_sineAmplitudeXY2.y, m_sineOffsetXY2.y);
    }
    m_SelfMaterial->texture_offset = {x, y};
    if (m_ChangeTransparency) {
        // Only alpha changes; red, green and blue stay as read at start. The defaults swing it
        // between 0.526 and 0.674.
        cachedColor.a = sin_wave(m_TransparencyPeriod, m_TransparencyAmplitude, m_TransparencyOffset);
        m_SelfMaterial->color = cachedColor;
    }
}

}  // namespace game
