// Scene 0's advertising objects: the advert manager, the app-open component and the developer
// panel (all three move to the persistent scene when they wake; copies from a later build of the
// scene remove themselves), and the personalisation consent screen laid out for a 1280x720 canvas.
#include <string>

#include "ads/AdmobManager.h"
#include "ads/AdmobTestCall.h"
#include "ads/AdsPersonlize.h"
#include "ads/CallAppOpenAd.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/device/Settings.h"
#include "platform/ui/Widgets.h"
#include "scenes/Scenes.h"

namespace game {
namespace {
constexpr int kConsentSortOrder = 500;  // above the scene's own screens, below a shown advert
constexpr int kTestPanelSortOrder = 800;

tp::Text& text(tp::GameObject& parent, std::string name, std::string words, glm::vec2 pos, glm::vec2 size,
               float font, bool bold = false) {
    auto& t = parent.add_child(std::move(name)).add_component<tp::Text>();
    t.text = std::move(words);
    t.font_size = font;
    t.bold = bold;
    t.at(pos, size);
    return t;
}

tp::Button& button(tp::GameObject& parent, std::string name, std::string label, glm::vec2 pos, glm::vec2 size,
                   std::function<void()> on_click) {
    auto& b = parent.add_child(std::move(name)).add_component<tp::Button>();
    b.label = std::move(label);
    b.on_click = std::move(on_click);
    b.at(pos, size);
    return b;
}

void build_consent_screen(tp::Scene& scene) {
    auto& root = scene.create_object("AdsPersonlize");
    auto& canvas = root.add_component<tp::Canvas>();
    canvas.stretch();
    canvas.sort_order = kConsentSortOrder;
    auto& screen = root.add_component<AdsPersonlize>();

    auto& ad_panel = root.add_child("AdPanel");
    auto& backdrop = ad_panel.add_component<tp::Panel>();
    backdrop.stretch();
    backdrop.color = {0.06f, 0.08f, 0.12f, 1.0f};
    screen.AdPanel = &ad_panel;

    text(ad_panel, "ConsentTitle", "Your adverts, your choice", {0, -270}, {1000, 60}, 44, true);
    text(ad_panel, "ConsentBody",
         "Adverts keep this game free. They can be chosen for your interests (personalised) or not.",
         {0, -200}, {1100, 80}, 24)
        .color = {0.85f, 0.87f, 0.9f, 1.0f};

    // The options, opened and closed by Manage.
    auto& bar = ad_panel.add_child("settingBar");
    auto& bar_panel = bar.add_component<tp::Panel>();
    bar_panel.at({0, -20}, {960, 250});
    bar_panel.color = {0.12f, 0.15f, 0.22f, 1.0f};
    screen.settingBar = &bar;

    auto option = [&](const std::string& op, const std::string& label, const std::string& marker, float x,
                      std::function<void()> fn) -> tp::GameObject& {
        auto& b = button(bar, op, label, {x, -50}, {400, 80}, std::move(fn));
        b.color = {0.2f, 0.3f, 0.45f, 1.0f};
        auto& m = bar.add_child(marker);
        auto& image = m.add_component<tp::Image>();
        image.color = {1.0f, 0.8f, 0.1f, 1.0f};
        image.at({x, -2}, {400, 8});
        return m;
    };
    screen.Personlisedbar = &option("PersonalisedadsSet", "Personalised adverts", "Personlisedbar", -220,
                                    [&screen] { screen.PersonalisedadsSet(); });
    screen.Unpersonlisedbar = &option("UnPersonalisedadsSet", "Non-personalised adverts", "Unpersonlisedbar",
                                      220, [&screen] { screen.UnPersonalisedadsSet(); });
    auto& accept =
        text(bar, "AcceptText", "Adverts will be chosen for your interests.", {0, 60}, {900, 40}, 24);
    auto& decline = text(bar, "DeclineText", "Adverts will not use your interests.", {0, 60}, {900, 40}, 24);
    screen.AcceptText = &accept.game_object();
    screen.DeclineText = &decline.game_object();

    // The pending choice starts at non-personalised.
    screen.Personlisedbar->set_active(false);
    screen.AcceptText->set_active(false);
    bar.set_active(false);

    button(ad_panel, "Manage", "Manage options", {-220, 190}, {360, 76}, [&screen] {
        screen.Manage();
    }).color = {0.25f, 0.28f, 0.34f, 1.0f};

    auto& continue_bg = ad_panel.add_child("continueBg");
    auto& bg_image = continue_bg.add_component<tp::Image>();
    bg_image.color = tp::Color::red();
    bg_image.at({220, 190}, {360, 76});
    screen.continueBg = &continue_bg;
    auto& go_on =
        button(continue_bg, "Continue", "Continue", {0, 0}, {0, 0}, [&screen] { screen.Continue(); });
    go_on.stretch();
    go_on.color = tp::Color::clear();

    auto& privacy = button(ad_panel, "OnClickPrivacyPolicy", "Privacy policy", {0, 290}, {300, 50},
                           [&screen] { screen.OnClickPrivacyPolicy(); });
    privacy.color = {0.1f, 0.12f, 0.16f, 1.0f};
}

void build_test_panel(tp::Scene& scene) {
    auto& root = scene.create_object("AdmobTestCall");
    auto& canvas = root.add_component<tp::Canvas>();
    canvas.stretch();
    canvas.sort_order = kTestPanelSortOrder;
    auto& call = root.add_component<AdmobTestCall>();
    call.sceneToLoad = menu_scene_definition().name;

    auto& panel = root.add_child("AdmobTestCallPanel");
    auto& back = panel.add_component<tp::Panel>();
    back.anchor({1.0f, 0.5f});
    back.at({-20, 0}, {300, 660});
    back.color = {0.1f, 0.1f, 0.1f, 0.92f};
    call.panel = &panel;

    text(panel, "AdmobTestCallTitle", "Advert test panel (F9)", {0, -300}, {280, 36}, 20, true);
    const std::pair<const char*, void (AdmobTestCall::*)()> ops[] = {
        {"LoadInterstitial", &AdmobTestCall::LoadInterstitial},
        {"ShowInterstitial", &AdmobTestCall::ShowInterstitial},
        {"LoadBanner", &AdmobTestCall::LoadBanner},
        {"ShowBanner", &AdmobTestCall::ShowBanner},
        {"HideBanner", &AdmobTestCall::HideBanner},
        {"DestroyBanner", &AdmobTestCall::DestroyBanner},
        {"ShowRewardedVideo", &AdmobTestCall::ShowRewardedVideo},
        {"LoadRewardedBasedVideo", &AdmobTestCall::LoadRewardedBasedVideo},
        {"SceneLoad", &AdmobTestCall::SceneLoad},
    };
    float y = -240;
    for (auto& [name, op] : ops) {
        button(panel, name, name, {0, y}, {260, 50}, [&call, op = op] { (call.*op)(); }).color = {
            0.3f, 0.3f, 0.36f, 1.0f};
        y += 60;
    }
    panel.set_active(false);
}
}  // namespace

void build_ads_objects(tp::Scene& scene) {
    auto& manager_object = scene.create_object("AdmobManager");
    auto& manager = manager_object.add_component<AdmobManager>();
    if (const tp::Settings* s = scene.engine().services().settings) manager.configure(s->ads);

    scene.create_object("CallAppOpenAd").add_component<CallAppOpenAd>();
    build_test_panel(scene);
    build_consent_screen(scene);
}

}  // namespace game
