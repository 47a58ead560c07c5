// Quality: the project's graphics quality levels 1 to 4 and the render settings each one means,
// and the level in force for one engine. The level lives in a small system of the persistent scene
// (so it lasts across scene loads); the game remembers it across launches (the renderer knows no
// store). The player's renderer reads current_quality(); headless hosts only keep it. Depends on
// core Engine/Scene. Limits: levels outside 1..4 are clamped.
#pragma once

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace tp {

struct QualitySettings {
    int level = 4;
    float resolution_scale = 1.0f;  // share of the window's pixels the 3D view is drawn at
    bool fog = true;                // distance fog (hides the far clip)
    float draw_distance = 600.0f;   // metres; objects beyond are not drawn
    float particle_share = 1.0f;    // share of each particle system's emission drawn
};

inline constexpr int kQualityLevels = 4;
inline constexpr int kDefaultQualityLevel = 4;

inline QualitySettings quality_settings(int level) {
    level = std::clamp(level, 1, kQualityLevels);
    switch (level) {
        case 1:
            return {1, 0.5f, false, 150.0f, 0.25f};
        case 2:
            // Full size: stretching a three-quarter view over the window costs a software
            // renderer more than the pixels it saves.
            return {2, 1.0f, false, 250.0f, 0.5f};
        case 3:
            return {3, 1.0f, true, 400.0f, 1.0f};
        default:
            return {4, 1.0f, true, 600.0f, 1.0f};
    }
}

class QualityState : public SceneSystem {
public:
    int level = 0;  // 0: none set, the default holds
    void fixed_step(float) override {}
};

inline QualityState& quality_state(Engine& engine) {
    Scene& s = engine.scenes().persistent();
    if (auto* q = s.system<QualityState>()) return *q;
    return s.add_system<QualityState>();
}

inline int quality_level(Engine& engine) {
    const int level = quality_state(engine).level;
    return level == 0 ? kDefaultQualityLevel : level;
}

inline void set_quality_level(Engine& engine, int level) {
    quality_state(engine).level = std::clamp(level, 1, kQualityLevels);
}

inline QualitySettings current_quality(Engine& engine) {
    return quality_settings(quality_level(engine));
}

}  // namespace tp
