// The gameplay HUD and its screens in a landscape and a portrait window: every button on show
// lies inside the window and a tap on its centre reaches it. The canvas is laid out as the player
// lays it out: scaled to fit, each widget against its parent's rectangle, taps stopped by buttons
// and by visible panels and images (a child of a button passes its taps to the button).
#include <string>
#include <vector>

#include "support/GameplayFixture.h"

#include "game/PersistentKeys.h"
#include "platform/ui/UiLayout.h"
#include "support/CanvasLayout.h"

namespace game::test {
namespace {

struct LayoutCase {
    const char* name;
    glm::vec2 window;
    std::function<void(GameplayFixture&)> arrange;
    const char* only_under;  // check only the buttons under this object ("" for all)
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class HudLayout : public GameplayFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(HudLayout, every_button_on_show_is_inside_the_window_and_takes_a_tap_on_its_centre) {
    const LayoutCase& c = GetParam();
    open_and_drive([](tp::PrefsStore& p) { p.set_int(keys::kTutorial, 1); });
    c.arrange(*this);

    expect_buttons_on_show_inside_and_tappable(object("Canvas"), c.window,
                                               *c.only_under ? &object(c.only_under) : nullptr);
}

const glm::vec2 kLandscape{1280, 720}, kPortrait{720, 1280};

void driving(GameplayFixture&) {}
void tutorial_on(GameplayFixture& f) {
    f.cs().TutorialObj->set_active(true);
    f.frames(1);
}
void car_list(GameplayFixture& f) {
    f.press("Show(CarSelection)");
}
void car_stats(GameplayFixture& f) {
    f.press("Show(CarSelection)");
    f.press("OpenStats(3)");
}
void video_offer(GameplayFixture& f) {
    f.press("OpenVideoPanelFuel");
}
void quit_panel(GameplayFixture& f) {
    f.press("Quit(Open)");
}
void fuel_end(GameplayFixture& f) {
    f.cs().FuelEndWindow();
    f.run(FuelTank::kRefillSeconds + 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, HudLayout,
    ::testing::Values(LayoutCase{"driving_landscape", kLandscape, driving, "Gameplay"},
                      LayoutCase{"driving_portrait", kPortrait, driving, "Gameplay"},
                      LayoutCase{"tutorial_landscape", kLandscape, tutorial_on, "Gameplay"},
                      LayoutCase{"tutorial_portrait", kPortrait, tutorial_on, "Gameplay"},
                      LayoutCase{"car_list_landscape", kLandscape, car_list, "CarSelection"},
                      LayoutCase{"car_list_portrait", kPortrait, car_list, "CarSelection"},
                      LayoutCase{"car_stats_landscape", kLandscape, car_stats, "CarStatPanel"},
                      LayoutCase{"car_stats_portrait", kPortrait, car_stats, "CarStatPanel"},
                      LayoutCase{"video_offer_landscape", kLandscape, video_offer, "VideoADPanel"},
                      LayoutCase{"video_offer_portrait", kPortrait, video_offer, "VideoADPanel"},
                      LayoutCase{"quit_panel_landscape", kLandscape, quit_panel, "QuitPanel"},
                      LayoutCase{"quit_panel_portrait", kPortrait, quit_panel, "QuitPanel"},
                      LayoutCase{"fuel_end_landscape", kLandscape, fuel_end, "Fuel_Panel"},
                      LayoutCase{"fuel_end_portrait", kPortrait, fuel_end, "Fuel_Panel"}),
    [](const auto& info) { return std::string(info.param.name); });

// The view of the city the HUD leaves: the share of the 3D view under the advert band that the
// widgets on show cover (their union; full-screen backdrops and an invisible promotion slot left
// out), and nothing at all over the road ahead and the car.
struct ClearView {
    float share = 0.0f;
    std::vector<std::string> over_road;
};
ClearView clear_view(tp::Engine& engine, glm::vec2 window, float band) {
    const tp::UiFrame frame = tp::layout_ui(engine, window);
    const int w = static_cast<int>(window.x), h = static_cast<int>(window.y);
    std::vector<char> covered(static_cast<size_t>(w * h), 0);
    const bool upright = window.y > window.x;
    const tp::Rect road =
        upright ? tp::Rect{0.25f * window.x, 0.45f * window.y, 0.5f * window.x, 0.27f * window.y}
                : tp::Rect{0.35f * window.x, 0.30f * window.y, 0.3f * window.x, 0.45f * window.y};
    ClearView out;
    for (const auto& l : tp::report_layout(frame)) {
        const tp::Rect& r = l.rect;
        if (r.w >= window.x && r.h >= window.y - band) continue;  // a full-screen backdrop
        if (const auto* b = l.node->object->get_component<tp::Button>();
            b && b->label.empty() && b->color.a == 0.0f)
            continue;  // the promotion slot before a banner has come
        if (r.x < road.x + road.w && r.x + r.w > road.x && r.y < road.y + road.h && r.y + r.h > road.y)
            out.over_road.push_back(l.name);
        for (int y = std::max(static_cast<int>(band), static_cast<int>(r.y));
             y < std::min(h, static_cast<int>(r.y + r.h)); ++y)
            for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(w, static_cast<int>(r.x + r.w));
                 ++x)
                covered[static_cast<size_t>(y * w + x)] = 1;
    }
    const auto n = std::count(covered.begin(), covered.end(), 1);
    out.share = static_cast<float>(n) / (window.x * (window.y - band));
    return out;
}

class ClearViewTest : public GameplayFixture {};

TEST_F(ClearViewTest, the_hud_leaves_the_road_ahead_and_most_of_the_view_clear_in_both_orientations) {
    struct Case {
        const char* name;
        glm::vec2 window;
        bool hint;
        float most;
    };
    const Case cases[] = {{"landscape", kLandscape, false, 0.30f},
                          {"upright", kPortrait, false, 0.30f},
                          {"landscape with a hint", kLandscape, true, 0.36f},
                          {"upright with a hint", kPortrait, true, 0.36f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open_and_drive([&c](tp::PrefsStore& p) { p.set_int(keys::kTutorial, c.hint ? 0 : 1); });
        app_->set_screen(glm::ivec2(c.window));
        frames(2);
        ASSERT_EQ(shown("TextObj"), c.hint);
        const float band =
            object("Canvas").get_component<tp::Canvas>()->inset_top * tp::canvas_scale({1280, 720}, c.window);
        const ClearView view = clear_view(engine(), c.window, band);
        EXPECT_LE(view.share, c.most);
        EXPECT_EQ(view.over_road, std::vector<std::string>{});
        std::printf("HUD share %s: %.1f%%\n", c.name, 100.0f * view.share);
    }
}

}  // namespace
}  // namespace game::test
