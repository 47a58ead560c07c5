// The gameplay HUD and its screens in a landscape and a portrait window: every button on show
// lies inside the window and a tap on its centre reaches it. The canvas is laid out as the player
// lays it out: scaled to fit, each widget against its parent's rectangle, taps stopped by buttons
// and by visible panels and images (a child of a button passes its taps to the button).
#include <string>
#include <vector>

#include "support/GameplayFixture.h"

#include "game/PersistentKeys.h"
#include "support/CanvasLayout.h"

namespace game::test {
namespace {

struct LayoutCase {
    const char* name;
    glm::vec2 window;
    std::function<void(GameplayFixture&)> arrange;
    const char* only_under;  // check only the buttons under this object ("" for all)
};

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
void car_list(GameplayFixture& f) { f.press("Show(CarSelection)"); }
void car_stats(GameplayFixture& f) {
    f.press("Show(CarSelection)");
    f.press("OpenStats(3)");
}
void video_offer(GameplayFixture& f) { f.press("OpenVideoPanelFuel"); }
void quit_panel(GameplayFixture& f) { f.press("Quit(Open)"); }
void fuel_end(GameplayFixture& f) {
    f.cs().FuelEndWindow();
    f.run(carSelection::kRefillSeconds + 0.1);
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

}  // namespace
}  // namespace game::test
