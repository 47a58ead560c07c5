// The promotion objects the scene builders place: the one promotion manager of the run and the
// banner widgets (raw image + IAS_Handler + a button over it that opens the banner's link).
#pragma once

#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

namespace tp {
class GameObject;
class RawImage;
class Scene;
}  // namespace tp

namespace game {

class IAS_Handler;
class IAS_Manager;

// The menu scene calls this. The manager is made once and moved to the persistent scene, so the
// gameplay scene's banners and resets reach the same manager and its loaded sets and image cache;
// later builds of the menu find it and make no second one.
IAS_Manager& add_promo_manager(tp::Scene& scene);

struct Banner {
    tp::GameObject& object;
    tp::RawImage& image;
    IAS_Handler& handler;
};

// A banner named `name` under `parent`, filling it (re-place `image` for another layout); its
// child button `FncBtnPress` opens the link.
Banner add_banner(tp::GameObject& parent, std::string name, int32_t bannerID, bool backscreen_ad);
// The same, anchored at `anchor` of the parent with its pivot there, at `position`, `size` pixels.
Banner add_banner(tp::GameObject& parent, std::string name, int32_t bannerID, bool backscreen_ad, glm::vec2 anchor,
                  glm::vec2 position, glm::vec2 size);

// The gameplay scene's banners: on the HUD, under the quit window and above the fuel-end window
// (found by their object names once the scene's screens are built).
void add_gameplay_banners(tp::Scene& scene);

// Which main-set banner each screen shows (1-based, the feed's screen numbers).
inline constexpr int32_t kMenuBannerID = 1;
inline constexpr int32_t kGarageBannerID = 2;
inline constexpr int32_t kGameplayBannerID = 3;
inline constexpr int32_t kFuelEndBannerID = 4;

}  // namespace game
