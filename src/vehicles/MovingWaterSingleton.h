// MovingWaterSingleton: makes a water surface move by scrolling its material's texture offset on
// two sine/cosine waves of game time, and optionally breathing the colour's alpha. The "period"
// fields are angular rates (radians per second) that multiply the time inside the waves.
// Depends on: platform core, render Material.
// Limits: a surface without a material logs an error and stops every water surface for the rest
// of the run (the engine's shared WaterPlaying); nothing starts them again.
#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/ui/Widget.h"

namespace tp {
struct Material;
}

namespace game {

class MovingWaterSingleton : public tp::Component {
public:
    // Whether any water surface of this run may move, in the engine's run state.
    struct WaterPlaying {
        explicit WaterPlaying(tp::Engine&) {}
        bool playing = true;
    };

    glm::vec2 m_sineAmplitudeXY{0.07f, 0.06f};
    glm::vec2 m_sinePeriodXY{0.2f, 0.28f};
    glm::vec2 m_sineOffsetXY{0.0f, 0.0f};
    bool m_useSecondSineWave = true;
    glm::vec2 m_sineAmplitudeXY2{-0.1f, -0.07f};
    glm::vec2 m_sinePeriodXY2{0.22f, 0.24f};
    glm::vec2 m_sineOffsetXY2{0.0f, 0.0f};
    bool m_ChangeTransparency = false;
    float m_TransparencyAmplitude = 0.074f;
    float m_TransparencyPeriod = 1.0f;
    float m_TransparencyOffset = 0.6f;
    tp::Material* m_SelfMaterial = nullptr;  // the water material to animate
    tp::Color cachedColor;                   // the material's colour taken at start

    void start() override;
    void update() override;
};

}  // namespace game
