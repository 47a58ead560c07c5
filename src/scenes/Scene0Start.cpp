#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "scenes/Scenes.h"

namespace game {

tp::SceneDefinition start_scene_definition() {
    return {0, "Start", {[](tp::Scene& s) { s.create_object("StartScene"); }}};
}

}  // namespace game
