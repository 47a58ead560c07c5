#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "scenes/Scenes.h"

namespace game {

// A bare gameplay scene until the city is built; several stages so a background load has progress.
tp::SceneDefinition gameplay_scene_definition() {
    tp::SceneDefinition def{2, "Gameplay", {}};
    for (int i = 0; i < 4; ++i) def.stages.push_back([i](tp::Scene& s) { s.create_object("Stage" + std::to_string(i)); });
    return def;
}

}  // namespace game
