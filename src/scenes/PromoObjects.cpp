#include "scenes/PromoObjects.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"
#include "promo/IAS_Handler.h"
#include "promo/IAS_Manager.h"
#include "scenes/GameplayBuild.h"

namespace game {

IAS_Manager& add_promo_manager(tp::Scene& scene) {
    if (IAS_Manager* live = IAS_Manager::of(scene.engine())) return *live;
    tp::GameObject& o = scene.create_object("IAS_Manager");
    auto& manager = o.add_component<IAS_Manager>();
    // Every screen's rotation is kept, so each refresh and each launch shows the next game.
    manager.isAd1 = manager.isAd2 = manager.isAd3 = manager.isAd4 = manager.isAd5 = true;
    o.dont_destroy_on_load();
    return manager;
}

Banner add_banner(tp::GameObject& parent, std::string name, int32_t bannerID, bool backscreen_ad) {
    tp::GameObject& o = parent.add_child(std::move(name));
    auto& image = o.add_component<tp::RawImage>();
    image.stretch();
    image.color = {1, 1, 1, 0};  // invisible until its banner has loaded
    auto& handler = o.add_component<IAS_Handler>();
    handler.bannerID = bannerID;
    handler.backscreen_ad = backscreen_ad;
    tp::GameObject& b = o.add_child("FncBtnPress");
    auto& button = b.add_component<tp::Button>();
    button.stretch();
    button.color = {0, 0, 0, 0};  // the banner is the face of the button
    // Holds the handler by reference, so the handler must outlive this button, whose object is a
    // child of the handler's.
    button.on_click = [&handler] { handler.FncBtnPress(); };
    return {o, image, handler};
}

void add_gameplay_banners(tp::Scene& scene) {
    constexpr glm::vec2 kCentre{0.5f, 0.5f};
    constexpr glm::vec2 kWindowBanner{480, 120};  // canvas units: a banner beside a window
    if (tp::GameObject* hud = scene.find("Gameplay"))
        place_gameplay_banner(add_banner(*hud, "GameplayBanner", kGameplayBannerID, false).image);
    // Under the quit window, over the fuel-end window.
    if (tp::GameObject* quit = scene.find("QuitPanel"))
        add_banner(*quit, "QuitBanner", kGameplayBannerID, false, kCentre, {0, 200}, kWindowBanner);
    if (tp::GameObject* fuel = scene.find("Fuel_Panel"))
        add_banner(*fuel, "FuelBanner", kFuelEndBannerID, false, kCentre, {0, -230}, kWindowBanner);
}

Banner add_banner(tp::GameObject& parent, std::string name, int32_t bannerID, bool backscreen_ad,
                  glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    Banner banner = add_banner(parent, std::move(name), bannerID, backscreen_ad);
    banner.image.anchor(anchor);
    banner.image.at(position, size);
    return banner;
}

}  // namespace game
