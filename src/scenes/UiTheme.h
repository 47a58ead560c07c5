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

// The start scene's splash and rating dialogs (their own gold, greys and green, a shade off the
// menu's: kept as they show).
namespace start {
inline constexpr tp::Color kBackdrop{0.04f, 0.06f, 0.11f, 1.0f};
inline constexpr tp::Color kSplash{0.07f, 0.12f, 0.24f, 1.0f};
inline constexpr tp::Color kDialog{0.11f, 0.13f, 0.19f, 1.0f};
inline constexpr tp::Color kGold{1.0f, 0.78f, 0.16f, 1.0f};
inline constexpr tp::Color kUnlit{0.32f, 0.34f, 0.40f, 1.0f};  // a star not chosen
inline constexpr tp::Color kMuted{0.72f, 0.76f, 0.84f, 1.0f};  // secondary text
inline constexpr tp::Color kGreyButton{0.30f, 0.33f, 0.40f, 1.0f};
inline constexpr tp::Color kGreenButton{0.13f, 0.62f, 0.34f, 1.0f};
inline constexpr tp::Color kBlueButton = theme::kBlue;
inline constexpr tp::Color kClearButton{0.18f, 0.20f, 0.27f, 1.0f};
}  // namespace start

// The advert consent screen and the advert test panel.
namespace consent {
inline constexpr tp::Color kBackdrop = with_alpha(theme::kPanel, 1.0f);  // opaque: nothing shows round it
inline constexpr tp::Color kBody{0.85f, 0.87f, 0.9f, 1.0f};
inline constexpr tp::Color kOptions{0.12f, 0.15f, 0.22f, 1.0f};  // the options' panel
inline constexpr tp::Color kOption{0.2f, 0.3f, 0.45f, 1.0f};
inline constexpr tp::Color kMarker{1.0f, 0.8f, 0.1f, 1.0f};  // under the option chosen
inline constexpr tp::Color kManage{0.25f, 0.28f, 0.34f, 1.0f};
inline constexpr tp::Color kPrivacy{0.1f, 0.12f, 0.16f, 1.0f};
inline constexpr tp::Color kTestPanel{0.1f, 0.1f, 0.1f, 0.92f};
inline constexpr tp::Color kTestButton{0.3f, 0.3f, 0.36f, 1.0f};
inline constexpr glm::vec2 kButton{360, 96};  // Manage and Continue side by side
inline constexpr glm::vec2 kOptionButton{400, 96};
inline constexpr glm::vec2 kTallButton{600, 96};  // across an upright screen, for a thumb
}  // namespace consent

// Sizes of the buttons most screens use.
inline constexpr glm::vec2 kButton{260, 96};      // a panel's action
inline constexpr glm::vec2 kWideButton{300, 96};  // a longer label

}  // namespace game::ui::theme
