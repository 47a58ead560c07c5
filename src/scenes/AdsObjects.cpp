// Scene 0's advertising objects: the advert manager, the app-open component and the developer
// panel (all three move to the persistent scene when they wake; copies from a later build of the
// scene remove themselves), and the personalisation consent screen laid out for a 1280x720 canvas.
#include <optional>
#include <string>

#include "ads/AdmobManager.h"
#include "ads/AdmobTestCall.h"
#include "ads/AdsPersonlize.h"
#include "ads/CallAppOpenAd.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/device/Settings.h"
#include "platform/sdk/AdOverlay.h"
#include "platform/ui/Widgets.h"
#include "scenes/Scenes.h"
#include "scenes/UiTheme.h"

namespace game {
namespace {
constexpr int kConsentSortOrder = 500;  // above the scene's own screens, below a shown advert
// Higher than kConsentSortOrder, so the test panel lies over the consent screen when both are
// open.
constexpr int kTestPanelSortOrder = 800;
namespace theme = ui::theme::consent;

// Centred widgets: their place on a landscape screen and, when it differs, on an upright one.
struct Spot {
    glm::vec2 pos, size;
};
// Without a tall spot, portrait is left as it was and the widget has the one placement. The
// upright placement is anchored to the centre explicitly, so both spots count from the middle,
// with negative y towards the top.
void place(tp::Widget& w, Spot wide, std::optional<Spot> tall) {
    w.at(wide.pos, wide.size);
    if (tall) w.portrait = tp::Placement::at({0.5f, 0.5f}, tall->pos, tall->size);
}

// Adds a child object holding one text widget. The widget is returned by reference so that the
// caller can set its colour or reach its object to switch it on and off.
tp::Text& text(tp::GameObject& parent, std::string name, std::string words, Spot wide,
               std::optional<Spot> tall, float font, bool bold = false) {
    auto& t = parent.add_child(std::move(name)).add_component<tp::Text>();
    t.text = std::move(words);
    t.font_size = font;
    t.bold = bold;
    place(t, wide, tall);
    return t;
}

// The click handler is stored in the button and runs long after the builder has returned, so it
// may capture components but not the builder's own local values by reference.
tp::Button& button(tp::GameObject& parent, std::string name, std::string label, Spot wide,
                   std::optional<Spot> tall, std::function<void()> on_click) {
    auto& b = parent.add_child(std::move(name)).add_component<tp::Button>();
    b.label = std::move(label);
    b.on_click = std::move(on_click);
    place(b, wide, tall);
    return b;
}

void build_consent_options(tp::GameObject& ad_panel, AdsPersonlize& screen);
void build_consent_buttons(tp::GameObject& ad_panel, AdsPersonlize& screen);

// Landscape: title, text, the options side by side, Manage and Continue in a row. Upright: all
// stacked, the buttons across the width for a thumb.
void build_consent_screen(tp::Scene& scene) {
    auto& root = scene.create_object("AdsPersonlize");
    auto& canvas = root.add_component<tp::Canvas>();
    canvas.stretch();
    canvas.sort_order = kConsentSortOrder;
    reserve_banner_slot(scene, canvas);  // a banner loaded at start may already show
    auto& screen = root.add_component<AdsPersonlize>();

    auto& ad_panel = root.add_child("AdPanel");
    auto& backdrop = ad_panel.add_component<tp::Panel>();
    backdrop.stretch();
    backdrop.color = theme::kBackdrop;
    screen.AdPanel = &ad_panel;
    // The banner band too, under any banner: nothing of the scene shows round the screen.
    auto& band = ad_panel.add_child("AdPanelBand").add_component<tp::Panel>();
    band.stretch();
    // Reads the insets, so reserve_banner_slot must have run on this canvas first. An inset of 100
    // at the top alone gives size.y 100 and position.y -50, a shift towards the reserved edge; the
    // same inset at the bottom gives +50.
    band.size.y = canvas.inset_top + canvas.inset_bottom;
    band.position.y = (canvas.inset_bottom - canvas.inset_top) / 2.0f;
    band.color = backdrop.color;

    text(ad_panel, "ConsentTitle", "Your adverts, your choice", {{0, -255}, {1000, 60}},
         Spot{{0, -470}, {660, 120}}, 44, true);
    text(ad_panel, "ConsentBody",
         "Adverts keep this game free. They can be chosen for your interests (personalised) or not.",
         {{0, -185}, {1100, 70}}, Spot{{0, -330}, {660, 150}}, 24)
        .color = theme::kBody;

    // Both builders hang their widgets under ad_panel, so switching that one object off hides the
    // whole screen, the backdrop and the band included.
    build_consent_options(ad_panel, screen);
    build_consent_buttons(ad_panel, screen);
}

// The options, opened and closed by Manage.
void build_consent_options(tp::GameObject& ad_panel, AdsPersonlize& screen) {
    auto& bar = ad_panel.add_child("settingBar");
    auto& bar_panel = bar.add_component<tp::Panel>();
    place(bar_panel, {{0, -30}, {960, 230}}, Spot{{0, -20}, {680, 440}});
    bar_panel.color = theme::kOptions;
    screen.settingBar = &bar;

    // Builds one option button and its marker strip, and returns the marker's object so that the
    // screen can show which option is chosen. The marker follows the button in both layouts: on an
    // upright screen a button at y -140 gets its marker at -84. The lambda's captures by reference
    // are fine for its own use, as it is called only within this function.
    auto option = [&](const std::string& op, const std::string& label, const std::string& marker, float x,
                      float y_tall, std::function<void()> fn) -> tp::GameObject& {
        auto& b = button(bar, op, label, {{x, -50}, theme::kOptionButton},
                         Spot{{0, y_tall}, theme::kTallButton}, std::move(fn));
        b.color = theme::kOption;
        auto& m = bar.add_child(marker);
        auto& image = m.add_component<tp::Image>();
        image.color = theme::kMarker;
        place(image, {{x, 10}, {400, 8}}, Spot{{0, y_tall + 56}, {600, 8}});
        return m;
    };
    // The handlers capture the component that the screen parameter refers to, not the parameter
    // itself, so they stay valid after this function returns for as long as the component exists.
    screen.Personlisedbar = &option("PersonalisedadsSet", "Personalised adverts", "Personlisedbar", -220,
                                    -140, [&screen] { screen.PersonalisedadsSet(); });
    screen.Unpersonlisedbar = &option("UnPersonalisedadsSet", "Non-personalised adverts", "Unpersonlisedbar",
                                      220, -10, [&screen] { screen.UnPersonalisedadsSet(); });
    // Both explanations occupy the same spot in each layout, so only one of them may be active at
    // a time.
    const Spot choice_wide{{0, 70}, {900, 60}}, choice_tall{{0, 130}, {640, 80}};
    auto& accept =
        text(bar, "AcceptText", "Adverts will be chosen for your interests.", choice_wide, choice_tall, 24);
    auto& decline =
        text(bar, "DeclineText", "Adverts will not use your interests.", choice_wide, choice_tall, 24);
    screen.AcceptText = &accept.game_object();
    screen.DeclineText = &decline.game_object();

    // The pending choice starts at non-personalised.
    screen.Personlisedbar->set_active(false);
    // Hiding the acceptance text and the personalised marker leaves their non-personalised
    // counterparts active, so the options already agree with the pending choice when the bar is
    // first opened.
    screen.AcceptText->set_active(false);
    bar.set_active(false);
}

// Manage, Continue (its face's colour shows the choice) and the privacy policy.
void build_consent_buttons(tp::GameObject& ad_panel, AdsPersonlize& screen) {
    button(ad_panel, "Manage", "Manage options", {{-220, 140}, theme::kButton},
           Spot{{0, 290}, theme::kTallButton}, [&screen] { screen.Manage(); })
        .color = theme::kManage;

    auto& continue_bg = ad_panel.add_child("continueBg");
    auto& bg_image = continue_bg.add_component<tp::Image>();
    // Red is only the starting colour. The image is published as continueBg so that the screen
    // component can recolour it.
    bg_image.color = tp::Color::red();
    bg_image.shape = tp::Image::Shape::ButtonFace;  // a button's look; its colour shows the choice
    place(bg_image, {{220, 140}, theme::kButton}, Spot{{0, 410}, theme::kTallButton});
    screen.continueBg = &continue_bg;
    // The zero spot is a placeholder: stretch then makes the button fill continueBg, so it follows
    // the face in both layouts without a tall spot of its own. Its clear colour lets the face
    // underneath show through.
    auto& go_on = button(continue_bg, "Continue", "Continue", {{0, 0}, {0, 0}}, std::nullopt,
                         [&screen] { screen.Continue(); });
    go_on.stretch();
    go_on.color = tp::Color::clear();

    auto& privacy = button(ad_panel, "OnClickPrivacyPolicy", "Privacy policy", {{0, 250}, {320, 96}},
                           Spot{{0, 520}, {400, 96}}, [&screen] { screen.OnClickPrivacyPolicy(); });
    privacy.color = theme::kPrivacy;
}

// Builds the developer panel: a root object with the canvas and the AdmobTestCall component, and a
// child panel with one button for each entry of the operations table.
void build_test_panel(tp::Scene& scene) {
    auto& root = scene.create_object("AdmobTestCall");
    auto& canvas = root.add_component<tp::Canvas>();
    canvas.stretch();
    canvas.sort_order = kTestPanelSortOrder;
    reserve_banner_slot(scene, canvas);
    auto& call = root.add_component<AdmobTestCall>();
    // The name is taken from the menu's own definition, so renaming that scene needs no change
    // here.
    call.sceneToLoad = menu_scene_definition().name;

    // Two columns at the right of a landscape screen, one column across an upright one.
    auto& panel = root.add_child("AdmobTestCallPanel");
    auto& back = panel.add_component<tp::Panel>();
    back.anchor({1.0f, 0.5f});
    back.at({-20, 0}, {600, 600});
    back.portrait = tp::Placement::at({1.0f, 0.5f}, {-20, 0}, {680, 1040});
    back.color = theme::kTestPanel;
    call.panel = &panel;

    text(panel, "AdmobTestCallTitle", "Advert test panel (F9)", {{0, -265}, {560, 50}},
         Spot{{0, -485}, {640, 50}}, 24, true);
    // Pairs an object name and a label with the member function to run, so a new operation needs
    // only a new row in the table.
    struct Op {
        const char* name;
        const char* label;
        void (AdmobTestCall::*run)();
    };
    // The order of the rows is the order on screen: left to right and then down in landscape,
    // straight down when upright.
    const Op ops[] = {
        {"LoadInterstitial", "Load interstitial", &AdmobTestCall::LoadInterstitial},
        {"ShowInterstitial", "Show interstitial", &AdmobTestCall::ShowInterstitial},
        {"LoadBanner", "Load banner", &AdmobTestCall::LoadBanner},
        {"ShowBanner", "Show banner", &AdmobTestCall::ShowBanner},
        {"HideBanner", "Hide banner", &AdmobTestCall::HideBanner},
        {"DestroyBanner", "Destroy banner", &AdmobTestCall::DestroyBanner},
        {"ShowRewardedVideo", "Show rewarded video", &AdmobTestCall::ShowRewardedVideo},
        {"LoadRewardedBasedVideo", "Load rewarded video", &AdmobTestCall::LoadRewardedBasedVideo},
        {"SceneLoad", "Load the menu", &AdmobTestCall::SceneLoad},
    };
    for (int i = 0; i < static_cast<int>(std::size(ops)); ++i) {
        const Op& op = ops[static_cast<size_t>(i)];
        const auto f = static_cast<float>(i);
        // Even entries go left and odd ones right, and the integer division i / 2 gives the row.
        // Entry 3 lands at x 145, y -81, and in the upright column at y -93. Buttons 96 high at a
        // pitch of 104 leave gaps of 8. The ninth upright button ends at 475 of the panel's 520
        // below centre; a tenth would end at 579, so adding one means changing the upright layout.
        const Spot wide{{i % 2 == 0 ? -145.0f : 145.0f, -185.0f + 104.0f * static_cast<float>(i / 2)},
                        {280, 96}};
        // The member pointer is copied into the handler because the table is local to this
        // function, while the component is captured by reference and outlives the call.
        button(panel, op.name, op.label, wide, Spot{{0, -405.0f + 104.0f * f}, {600, 96}},
               [&call, run = op.run] { (call.*run)(); })
            .color = theme::kTestButton;
    }
    // Only the child panel is switched off. The component sits on the root, which stays active,
    // and holds the panel pointer with which to show it.
    panel.set_active(false);
}
}  // namespace

// Keeps a strip of the canvas free for the banner. Size and position come from the live manager if
// there is one, otherwise from the settings, otherwise from the defaults of a standard banner at
// the top. The manager goes first because its values are those in use.
void reserve_banner_slot(tp::Scene& scene, tp::Canvas& canvas) {
    BannerAdSizes size = BannerAdSizes::StandardBanner_320x50;
    tp::AdPosition position = tp::AdPosition::Top;
    if (AdmobManager* live = AdmobManager::of(scene.engine())) {
        size = live->bannerAdsize;
        position = live->bannerAdPosition;
    } else if (const tp::Settings* s = scene.engine().services().settings) {
        // The range test comes before the cast, so a number outside 0 to 5 keeps the standard size
        // instead of becoming an enum value with no meaning.
        if (s->ads.banner_size >= 0 && s->ads.banner_size <= 5)
            size = static_cast<BannerAdSizes>(s->ads.banner_size);
        // A position text that cannot be parsed keeps the top default.
        position = tp::parse_ad_position(s->ads.banner_position).value_or(position);
    }
    const tp::AdSize dp = banner_sdk_size(size);
    // A smart banner has no fixed height to read, so a constant stands for it; either height is
    // then turned from dp into canvas units.
    const float band =
        (dp.smart ? tp::kSmartBannerDp : static_cast<float>(dp.height)) * tp::kCanvasUnitsPerDp;
    // Only the inset on the banner's edge is written, and the other keeps its value. A centred or
    // custom banner reserves nothing.
    switch (position) {
        case tp::AdPosition::Top:
        case tp::AdPosition::TopLeft:
        case tp::AdPosition::TopRight:
            canvas.inset_top = band;
            break;
        case tp::AdPosition::Bottom:
        case tp::AdPosition::BottomLeft:
        case tp::AdPosition::BottomRight:
            canvas.inset_bottom = band;
            break;
        case tp::AdPosition::Center:
        case tp::AdPosition::Custom:
            break;
    }
}

// The manager is created and configured before the two canvases, because reserve_banner_slot
// prefers the size and position of a live manager. Without settings it keeps its own defaults.
void build_ads_objects(tp::Scene& scene) {
    auto& manager_object = scene.create_object("AdmobManager");
    auto& manager = manager_object.add_component<AdmobManager>();
    if (const tp::Settings* s = scene.engine().services().settings) manager.configure(s->ads);

    scene.create_object("CallAppOpenAd").add_component<CallAppOpenAd>();
    build_test_panel(scene);
    build_consent_screen(scene);
}

}  // namespace game
