// The menu's layout in a landscape and a portrait window: every button on show lies inside the
// window and a tap on its centre reaches it (nothing drawn above it swallows the tap). Lays the
// canvas out as the player does: scaled to fit, root spanning the window, each widget against its
// parent's rectangle, taps stopped by buttons and by visible panels and images, not by texts.
#include <string>
#include <vector>

#include "game/PersistentKeys.h"
#include "support/MenuFixture.h"
#include "support/CanvasLayout.h"

namespace game::test {
namespace {

struct LayoutCase {
    const char* name;
    glm::vec2 window;
    std::vector<const char*> presses;
    const char* only_under;  // check only the buttons under this object ("" for all)
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class MenuLayout : public MenuFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(MenuLayout, every_button_on_show_is_inside_the_window_and_takes_a_tap_on_its_centre) {
    const LayoutCase c = GetParam();
    open_menu();
    for (const char* p : c.presses) press(p);

    expect_buttons_on_show_inside_and_tappable(object("Canvas"), c.window,
                                                *c.only_under ? &object(c.only_under) : nullptr);
}

const glm::vec2 kLandscape{1280, 720}, kPortrait{720, 1280};

INSTANTIATE_TEST_SUITE_P(
    Windows, MenuLayout,
    ::testing::Values(LayoutCase{"main_menu_landscape", kLandscape, {}, ""},
                      LayoutCase{"main_menu_portrait", kPortrait, {}, ""},
                      LayoutCase{"open_car_landscape", kLandscape, {"MainMenuToGarage"}, ""},
                      LayoutCase{"open_car_portrait", kPortrait, {"MainMenuToGarage"}, ""},
                      LayoutCase{"locked_car_landscape", kLandscape, {"MainMenuToGarage", "Next"}, ""},
                      LayoutCase{"locked_car_portrait", kPortrait, {"MainMenuToGarage", "Next"}, ""},
                      LayoutCase{"quit_panel_landscape", kLandscape, {"Quit"}, "QuitPanel"},
                      LayoutCase{"quit_panel_portrait", kPortrait, {"Quit"}, "QuitPanel"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test
