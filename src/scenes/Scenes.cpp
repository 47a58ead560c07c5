/*
 * Passes the scene definitions to the engine's scene manager; the gameplay objects are made later,
 * by its stages.
 */
#include "scenes/Scenes.h"

#include "platform/core/Engine.h"

namespace game {

void register_scenes(tp::Engine& engine) {
    engine.scenes().register_scene(start_scene_definition());
    engine.scenes().register_scene(menu_scene_definition());
    engine.scenes().register_scene(gameplay_scene_definition());
}

}  // namespace game
