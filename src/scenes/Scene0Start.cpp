// Scene 0, the start scene: a splash (LoadingPanel) over a "loading" backdrop, the rating prompt
// (starPanel with the five star buttons), the thank-you panel, the StartScene controller, and the
// advertising objects (consent screen, advert manager) of build_ads_objects.
#include <optional>
#include <string>

#include "flow/StartScene.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"
#include "scenes/Scenes.h"
#include "scenes/UiTheme.h"

namespace game {
namespace {

using namespace ui::theme::start;

constexpr glm::vec2 kCenter{0.5f, 0.5f};

// Canvas units. On an upright screen the screens' texts share one column and the dialogs' a
// narrower one inside the dialog's margin.
constexpr float kTallColumn = 660;
constexpr float kTallDialogColumn = 620;
constexpr float kButtonHeight = 100;  // every button of these dialogs: a thumb's reach
constexpr float kStarInset = 12;      // the star inside its button
// The five star buttons in a row, centre to centre and across, wide and upright.
constexpr float kStarPitch = 144, kStarSize = 124;
constexpr float kStarPitchTall = 122, kStarSizeTall = 112;

// A widget's centre and size against its parent's centre.
struct Spot {
    // Offsets grow downwards, so a negative y lies above the parent's centre: the splash title at
    // -90 sits over the tagline at 30.
    glm::vec2 pos, size;
};

// A widget of type W centred on its parent at `wide`, and at `tall` on an upright screen.
template <class W>
W& place(tp::GameObject& parent, std::string name, Spot wide, std::optional<Spot> tall = std::nullopt) {
    // W must offer anchor, at and portrait. Without `tall` the widget's portrait placement is left
    // as the component made it.
    auto& w = parent.add_child(std::move(name)).add_component<W>();
    w.anchor(kCenter);
    w.at(wide.pos, wide.size);
    if (tall) w.portrait = tp::Placement::at(kCenter, tall->pos, tall->size);
    return w;
}

tp::Text& add_text(tp::GameObject& parent, std::string name, std::string text, Spot wide,
                   std::optional<Spot> tall, float font_size, tp::Color color = tp::Color::white(),
                   bool bold = false) {
    auto& t = place<tp::Text>(parent, std::move(name), wide, tall);
    t.text = std::move(text);
    t.font_size = font_size;
    t.color = color;
    t.bold = bold;
    return t;
}

tp::Button& add_button(tp::GameObject& parent, std::string name, std::string label, Spot wide,
                       std::optional<Spot> tall, tp::Color color) {
    // No click action is set here. build_start_controller attaches it later by looking the button
    // up under `name`, so the name is a key and not just a label.
    auto& b = place<tp::Button>(parent, std::move(name), wide, tall);
    b.label = std::move(label);
    b.color = color;
    return b;
}

tp::Image& add_star(tp::GameObject& parent, std::string name, tp::Color color) {
    auto& i = parent.add_child(std::move(name)).add_component<tp::Image>();
    i.stretch({kStarInset, kStarInset});
    i.shape = tp::Image::Shape::Star;
    i.color = color;
    return i;
}

tp::Panel& add_dialog(tp::GameObject& parent, std::string name, glm::vec2 wide, glm::vec2 tall) {
    // Both layouts share the centre and differ only in size; children carry their own pair of
    // spots to suit each.
    auto& p = place<tp::Panel>(parent, std::move(name), {{0, 0}, wide}, Spot{{0, 0}, tall});
    p.color = kDialog;
    return p;
}

// Dialogs are laid out twice: wide for landscape, narrow and stacked for an upright phone.
void build_start_ui(tp::Scene& scene) {
    tp::GameObject& root = scene.create_object("Canvas");
    auto& canvas = root.add_component<tp::Canvas>();
    canvas.stretch();
    reserve_banner_slot(scene, canvas);

    // What shows once the splash is hidden, while the menu scene is on its way.
    auto& backdrop = root.add_child("Background").add_component<tp::Panel>();
    backdrop.stretch();
    backdrop.color = kBackdrop;
    add_text(backdrop.game_object(), "BackdropTitle", "TARPETH", {{0, -60}, {1000, 110}},
             Spot{{0, -60}, {kTallColumn, 110}}, 88, kGold, true);
    add_text(backdrop.game_object(), "LoadingText", "Loading the menu...", {{0, 220}, {900, 60}},
             Spot{{0, 220}, {kTallColumn, 60}}, 34, kMuted);

    auto& splash = root.add_child("LoadingPanel").add_component<tp::Panel>();
    splash.stretch();
    splash.color = kSplash;
    add_text(splash.game_object(), "GameTitle", "TARPETH", {{0, -90}, {1000, 130}},
             Spot{{0, -90}, {kTallColumn, 130}}, 112, kGold, true);
    add_text(splash.game_object(), "GameTagline", "Police cars that drive and fly", {{0, 30}, {1000, 60}},
             Spot{{0, 50}, {kTallColumn, 100}}, 38, kMuted);

    // The rating prompt: shown by StartScene on the run it is due.
    auto& stars = add_dialog(root, "starPanel", {900, 560}, {680, 680});
    tp::GameObject& star_panel = stars.game_object();
    add_text(star_panel, "StarTitle", "Enjoying the game? Rate us!", {{0, -215}, {840, 110}},
             Spot{{0, -250}, {kTallDialogColumn, 120}}, 46, tp::Color::white(), true);
    add_text(star_panel, "StarHint", "Tap a star: five is the best.", {{0, -135}, {840, 44}},
             Spot{{0, -155}, {kTallDialogColumn, 50}}, 28, kMuted);
    for (int i = 0; i < StartScene::kStarCount; ++i) {
        const float k = static_cast<float>(i) - 2.0f;
        const std::string n = std::to_string(i + 1);
        auto& b =
            add_button(star_panel, "Stars(" + n + ")", "", {{k * kStarPitch, -10}, {kStarSize, kStarSize}},
                       Spot{{k * kStarPitchTall, -50}, {kStarSizeTall, kStarSizeTall}}, kClearButton);
        add_star(b.game_object(), "StarSlot(" + n + ")", kUnlit);
        add_star(b.game_object(), "starImage[" + std::to_string(i) + "]", kGold);
    }
    add_button(star_panel, "OffStar_Panel", "Not now", {{-200, 185}, {320, kButtonHeight}},
               Spot{{0, 240}, {560, kButtonHeight}}, kGreyButton);
    add_button(star_panel, "RateUs", "Rate on the store", {{200, 185}, {360, kButtonHeight}},
               Spot{{0, 110}, {560, kButtonHeight}}, kGreenButton);
    star_panel.set_active(false);

    auto& thanks = add_dialog(root, "thankyouPanel", {800, 420}, {680, 600});
    tp::GameObject& thanks_panel = thanks.game_object();
    add_text(thanks_panel, "ThanksTitle", "Thank you for your feedback!", {{0, -120}, {740, 110}},
             Spot{{0, -190}, {kTallDialogColumn, 120}}, 42, tp::Color::white(), true);
    add_text(thanks_panel, "ThanksText", "We will keep making the game better.", {{0, -20}, {740, 50}},
             Spot{{0, -50}, {kTallDialogColumn, 90}}, 30, kMuted);
    add_button(thanks_panel, "OffThanks", "OK", {{0, 120}, {260, kButtonHeight}},
               Spot{{0, 150}, {300, kButtonHeight}}, kBlueButton);
    thanks_panel.set_active(false);
}

// The controller and its fields; each button reports its click under its own name, then acts.
void build_start_controller(tp::Scene& scene) {
    // Runs after the interface is built, since each field below is filled by a search for a
    // finished object.
    auto& c = scene.create_object("StartScene").add_component<StartScene>();
    c.LoadingPanel = scene.find("LoadingPanel");
    c.starPanel = scene.find("starPanel");
    c.thankyouPanel = scene.find("thankyouPanel");
    for (int i = 0; i < StartScene::kStarCount; ++i)
        if (tp::GameObject* o = scene.find("starImage[" + std::to_string(i) + "]"))
            c.starImage[static_cast<size_t>(i)] = o->get_component<tp::Image>();

    // The scene is used only while binding. The stored click handler outlives this function, so it
    // keeps its own copies of the name and action and a plain pointer to the controller, which
    // must live as long as the buttons.
    auto bind = [&scene, &c](const std::string& name, auto action) {
        tp::GameObject* o = scene.find(name);
        tp::Button* b = o ? o->get_component<tp::Button>() : nullptr;
        // A missing object or one without a Button is skipped without a message, and its click
        // then does nothing.
        if (!b) return;
        StartScene* controller = &c;
        b->on_click = [controller, name, action] {
            controller->FireBaseEvenetClick(name);
            action(*controller);
        };
    };
    // `star` is captured by value because the loop variable is gone by the time of a click; Stars
    // receives 1 for the first button.
    for (int star = 1; star <= StartScene::kStarCount; ++star)
        bind("Stars(" + std::to_string(star) + ")", [star](StartScene& s) { s.Stars(star); });
    bind("OffStar_Panel", [](StartScene& s) { s.OffStar_Panel(); });
    bind("RateUs", [](StartScene& s) { s.RateUs(); });
    bind("OffThanks", [](StartScene& s) { s.OffThanks(); });
}

}  // namespace

tp::SceneDefinition start_scene_definition() {
    return {0,
            "Start",
            {build_start_ui, build_start_controller, [](tp::Scene& s) { build_ads_objects(s); },
             build_developer_overlay}};
}

}  // namespace game
