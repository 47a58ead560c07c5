// UiTheme: the one palette and the common sizes of the game's screens. The menu's screens are
// solid; the gameplay HUD draws over the moving city, so its buttons and panels let a little of it
// through (the hud:: colours are the same hues with their own opacity).
// Units: canvas units of the reference resolution.
#pragma once

#include <glm/glm.hpp>

#include "platform/core/Color.h"

namespace game::ui::theme {

inline constexpr tp::Color kPanel{0.06f, 0.08f, 0.12f, 0.92f};  // a panel over a screen
inline constexpr tp::Color kWindow{0.07f, 0.09f, 0.13f, 1.0f};  // windows hide what lies under them
inline constexpr tp::Color kBlue{0.16f, 0.42f, 0.85f, 1};
inline constexpr tp::Color kGreen{0.15f, 0.62f, 0.28f, 1};
inline constexpr tp::Color kOrange{0.92f, 0.52f, 0.08f, 1};
inline constexpr tp::Color kRed{0.78f, 0.16f, 0.16f, 1};
inline constexpr tp::Color kGrey{0.30f, 0.33f, 0.38f, 1};
inline constexpr tp::Color kGold{1.0f, 0.82f, 0.2f, 1};

constexpr tp::Color with_alpha(tp::Color c, float alpha) {
    c.a = alpha;
    return c;
}

namespace hud {
inline constexpr float kButtonAlpha = 0.95f;
inline constexpr tp::Color kBlue = with_alpha(theme::kBlue, 0.92f);
inline constexpr tp::Color kGreen = with_alpha(theme::kGreen, kButtonAlpha);
inline constexpr tp::Color kOrange = with_alpha(theme::kOrange, kButtonAlpha);
inline constexpr tp::Color kRed = with_alpha(theme::kRed, kButtonAlpha);
inline constexpr tp::Color kGrey{0.25f, 0.28f, 0.33f, 0.85f};  // darker: the quiet buttons over the city
}  // namespace hud

// Sizes of the buttons most screens use.
inline constexpr glm::vec2 kButton{260, 96};      // a panel's action
inline constexpr glm::vec2 kWideButton{300, 96};  // a longer label

}  // namespace game::ui::theme
