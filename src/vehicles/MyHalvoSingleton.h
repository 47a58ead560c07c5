// MyHalvoSingleton: an object that lives for the whole run. The first one created registers itself
// and survives scene loads; copies in scenes loaded later destroy their own object at creation.
// Depends on: platform core. Limits: its object must be a root object of its scene.
#pragma once

#include "platform/core/Component.h"

namespace game {

class MyHalvoSingleton : public tp::Component {
public:
    // The run's live one, or nullptr.
    static MyHalvoSingleton* of(tp::Engine& engine);

    void awake() override;
    void on_destroy() override;
};

}  // namespace game
