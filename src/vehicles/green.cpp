/*
 * Flips the colour of the Image on its own object: exact green becomes white, anything else green.
 */
#include "vehicles/green.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"

namespace game {

void green::changecolor() {
    auto* image = game_object().get_component<tp::Image>();
    if (!image) return;
    image->color = image->color == tp::Color::green() ? tp::Color::white() : tp::Color::green();
}

}  // namespace game
