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
        tp::GameObject* button = scene.find(b.button);
        if (!button || !button->get_component<tp::Button>() || button->find_child("KeyLabel")) continue;
        auto& label = button->add_child("KeyLabel").add_component<tp::Text>();
        label.text = caption(b.key);
        label.font_size = 18.0f;
        label.bold = true;
        label.color = {1.0f, 1.0f, 1.0f, 0.75f};
        label.align = tp::TextAlign::Left;
        label.anchor({0.0f, 0.0f});
        label.at({6.0f, 4.0f}, {64.0f, 22.0f});
    }
}

}  // namespace app
