/*
 * Looks up each key binding's button in the given scene and stores the key's caption as its hint.
 */
#include "app/player/KeyLabels.h"

#include <string>

#include "app/KeyBindings.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"

namespace app {
namespace {

std::string caption(std::string_view key) {
    if (key == "Escape") return "Esc";
    return std::string(key);
}

}  // namespace

void label_keys(tp::Scene& scene) {
    for (const KeyBinding& b : key_bindings()) {
        tp::GameObject* o = scene.find(b.button);
        // A binding whose object or Button this scene lacks is skipped.
        if (auto* button = o ? o->get_component<tp::Button>() : nullptr) button->key_hint = caption(b.key);
    }
}

}  // namespace app
