/*
 * Shows simulated adverts with ordinary UI widgets, in two layers: one for the full-screen advert
 * and one for banners. The two build functions create the objects, and the components' update
 * methods then copy the network's state into the widgets. The overlay refreshes its countdown and
 * close button in place, while the banner layer rebuilds its children when the set of banners
 * changes. Control goes back to the network through the Close button. The network is reached
 * through a handle that is checked on each use, so the layers do nothing once it is gone.
 */
#include "platform/sdk/AdOverlay.h"

#include <cmath>
#include <optional>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/sdk/SimulatedAdNetwork.h"
#include "platform/ui/Widgets.h"

namespace tp {
namespace {
const char* format_title(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "Interstitial advert";
        case AdFormat::Banner:
            return "Banner advert";
        case AdFormat::Rewarded:
            return "Rewarded video";
        case AdFormat::RewardedInterstitial:
            return "Rewarded interstitial";
        case AdFormat::AppOpen:
            return "App-open advert";
    }
    // Reached just for a value outside the enum. With no default label in the switch, a compiler
    // can warn about a format added later.
    return "Advert";
}

// Adds a line of text whose top edge lies y canvas units below the top of its parent.
Text& add_text(GameObject& parent, const std::string& name, const std::string& text, float y, float font,
               bool bold = false) {
    auto& o = parent.add_child(name);
    auto& t = o.add_component<Text>();
    t.text = text;
    t.font_size = font;
    t.bold = bold;
    // Across the screen's width less a margin, so it wraps on an upright phone.
    t.anchor_min = {0.0f, 0.0f};
    t.anchor_max = {1.0f, 0.0f};
    t.pivot = {0.5f, 0.0f};
    t.position = {0.0f, y};
    // With anchors on both side edges the width is relative: -80 leaves 40 units free on each
    // side. The height has room for a wrapped line and bounds the spacing in build_ad_overlay: the
    // title at 170 with font 56 ends at 315.6, above the next text at 330.
    t.size = {-80.0f, font * 2.6f};
    return t;
}

// Screen placement of a banner: its size in dp at the canvas's units per dp; a smart banner spans
// the width. Returns whether it sits on the top or bottom edge (which gets a bar), if either.
std::optional<bool> place_banner(Widget& w, const SimulatedAdNetwork::BannerPlacement& b) {
    // A smart banner gets width 0 here because its anchors are stretched across the screen further
    // down.
    const glm::vec2 size = b.size.smart ? glm::vec2{0.0f, kSmartBannerDp * kCanvasUnitsPerDp}
                                        : glm::vec2{static_cast<float>(b.size.width),
                                                    static_cast<float>(b.size.height)} * kCanvasUnitsPerDp;
    glm::vec2 a{0.5f, 0.0f};
    switch (b.position) {
        case AdPosition::Top:
            a = {0.5f, 0.0f};
            break;
        case AdPosition::Bottom:
            a = {0.5f, 1.0f};
            break;
        case AdPosition::TopLeft:
            a = {0.0f, 0.0f};
            break;
        case AdPosition::TopRight:
            a = {1.0f, 0.0f};
            break;
        case AdPosition::BottomLeft:
            a = {0.0f, 1.0f};
            break;
        case AdPosition::BottomRight:
            a = {1.0f, 1.0f};
            break;
        case AdPosition::Center:
            a = {0.5f, 0.5f};
            break;
        case AdPosition::Custom:
            // A custom position counts from the top left corner in dp. It belongs to no edge,
            // hence no bar.
            w.anchor({0.0f, 0.0f});
            w.at(glm::vec2{static_cast<float>(b.x), static_cast<float>(b.y)} * kCanvasUnitsPerDp, size);
            return std::nullopt;
    }
    w.anchor(a);
    w.at({0.0f, 0.0f}, size);
    if (b.size.smart) {
        // Widens the anchors that anchor() has just set, so it has to come after that call.
        w.anchor_min.x = 0.0f;
        w.anchor_max.x = 1.0f;
    }
    // Comparing floats exactly works here because a.y is assigned only the literals 0, 0.5 and 1.
    if (a.y == 0.5f) return std::nullopt;
    return a.y == 0.0f;
}
}  // namespace

void AdOverlay::update() {
    refresh();
}

// Also called by build_ad_overlay, so the widgets are right before the first update. With no
// advert shown they keep their last contents.
void AdOverlay::refresh() {
    SimulatedAdNetwork* net = network_.get();
    if (!net) return;
    const ShownAd* ad = net->shown();
    if (!ad) return;
    // Seconds are rounded up, so 0.2 left still reads as 1 and 0 does not appear early. Adverts
    // without a reward show no text.
    if (countdown) {
        if (!ad->rewarded)
            countdown->text = "";
        else if (ad->reward_granted)
            countdown->text = "Reward granted - you may close the advert";
        else
            countdown->text = "Reward in " +
                              std::to_string(static_cast<int>(std::ceil(net->reward_seconds_left()))) +
                              " s";
    }
    // The renderer greys the button out until the network allows closing.
    if (close_button) close_button->is_interactable = net->closable();
}

// Joins what identifies each banner into one string and rebuilds the children only when it differs
// from the last one. Whatever changes a banner's look must be part of that string, or the change
// would not show. When the last banner goes, the string becomes empty and the children are removed
// with none made.
void AdBannerLayer::update() {
    SimulatedAdNetwork* net = network_.get();
    if (!net) return;
    const auto banners = net->visible_banners();
    std::string signature;
    for (auto& b : banners)
        signature += b.unit_id + ":" + std::to_string(static_cast<int>(b.position)) + ":" +
                     std::to_string(b.x) + "," + std::to_string(b.y) + ":" + std::to_string(b.size.width) +
                     "x" + std::to_string(b.size.height) + ";";
    if (signature == shown_signature_) return;
    shown_signature_ = signature;
    // The old children are destroyed before the new ones are added, so this loop cannot hit the
    // new ones.
    for (size_t i = 0; i < game_object().children().size(); ++i) game_object().children()[i]->destroy();
    for (size_t i = 0; i < banners.size(); ++i) {
        // A bar behind the banner fills its band across the screen (drawn first, so made first).
        auto& bar = game_object().add_child("AdBannerBar(" + std::to_string(i) + ")");
        auto& o = game_object().add_child("AdBanner(" + std::to_string(i) + ")");
        auto& panel = o.add_component<Panel>();
        panel.color = {0.95f, 0.85f, 0.25f, 1.0f};
        // Tests whether there is an edge at all, not which one: a bottom banner returns false
        // inside the optional and still gets its bar. Corners count as top or bottom too.
        if (const auto top = place_banner(panel, banners[i])) {
            auto& back = bar.add_component<Panel>();
            // Anchors and pivot share the same y, so the bar lies flush with its edge, and it
            // takes the height place_banner has just given the panel.
            back.anchor_min = {0.0f, *top ? 0.0f : 1.0f};
            back.anchor_max = {1.0f, back.anchor_min.y};
            back.pivot = {0.5f, back.anchor_min.y};
            back.size = {0.0f, panel.size.y};
            back.color = {0.03f, 0.04f, 0.06f, 1.0f};
        } else {
            bar.set_active(false);
        }
        auto& label = o.add_child("AdBannerText").add_component<Text>();
        label.text = "Advert - " + banners[i].unit_id;
        label.color = Color::black();
        label.font_size = 22.0f;
        label.stretch({4.0f, 4.0f});
    }
}

// Makes an empty layer; its banners appear with the first update that finds some.
GameObject& build_ad_banner_layer(Engine& engine, SimulatedAdNetwork& /*network*/,
                                  Handle<SimulatedAdNetwork> handle) {
    auto& root = engine.scenes().persistent().create_object("AdBanners");
    auto& canvas = root.add_component<Canvas>();
    canvas.stretch();
    canvas.sort_order = kAdBannerSortOrder;
    root.add_component<AdBannerLayer>(std::move(handle));
    return root;
}

// Title, format and unit are read once from the advert shown at this moment; refresh later changes
// just the countdown and the button. Another advert therefore needs a new overlay.
GameObject& build_ad_overlay(Engine& engine, SimulatedAdNetwork& network,
                             Handle<SimulatedAdNetwork> handle) {
    auto& root = engine.scenes().persistent().create_object("AdOverlay");
    auto& canvas = root.add_component<Canvas>();
    canvas.stretch();
    canvas.sort_order = kAdOverlaySortOrder;

    // The first child, so it is drawn under the texts and the button.
    auto& bg = root.add_child("AdBackground").add_component<Panel>();
    bg.stretch();
    bg.color = {0.05f, 0.06f, 0.09f, 1.0f};  // a full-screen advert hides the game

    const ShownAd* ad = network.shown();
    const AdFormat format = ad ? ad->format : AdFormat::Interstitial;
    add_text(root, "AdTitle", "Test advert", 170.0f, 56.0f, true);
    add_text(root, "AdFormat", format_title(format), 330.0f, 36.0f);
    add_text(root, "AdUnit", ad ? "unit " + ad->unit_id : std::string(), 430.0f, 22.0f).color = {0.7f, 0.7f,
                                                                                              0.75f, 1.0f};
    Text& countdown = add_text(root, "AdCountdown", "", 500.0f, 30.0f);

    auto& close_object = root.add_child("AdClose");
    auto& close = close_object.add_component<Button>();
    close.anchor({1.0f, 0.0f});
    // Negative x moves it inwards from the right edge, positive y down from the top.
    close.at({-30.0f, 30.0f}, {180.0f, 96.0f});
    close.label = "Close";
    close.color = {0.8f, 0.2f, 0.2f, 1.0f};
    // Captures the handle and not the network reference, so a click after the network is gone does
    // nothing.
    close.on_click = [handle] {
        if (SimulatedAdNetwork* net = handle.get()) net->close_shown();
    };

    auto& overlay = root.add_component<AdOverlay>(handle);
    // Set before refresh, which skips widgets it has no pointer to.
    overlay.countdown = &countdown;
    overlay.close_button = &close;
    overlay.refresh();
    return root;
}

}  // namespace tp
