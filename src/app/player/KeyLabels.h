// KeyLabels: on a desktop each HUD button shows the key that presses it, small in its top-left
// corner (its key_hint), from the one table of key bindings. Set on a scene as it goes live.
// Depends on core scenes, ui widgets, app KeyBindings. Limits: the buttons of the loaded scene.
#pragma once

namespace tp {
class Scene;
}

namespace app {

void label_keys(tp::Scene& scene);

}  // namespace app
