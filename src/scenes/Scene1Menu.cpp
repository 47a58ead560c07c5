#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "scenes/Scenes.h"

namespace game {

// A bare menu scene until the menu and garage are built.
tp::SceneDefinition menu_scene_definition() {
    return {1, "Menu", {[](tp::Scene& s) { s.create_object("MainMenu"); }}};
}

}  // namespace game
