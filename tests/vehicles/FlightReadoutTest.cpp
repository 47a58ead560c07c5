// The flight read-out: its words for a height and a heading, and that it shows only in the air.
#include "support/GameplayFixture.h"

#include "game/PersistentKeys.h"
#include "platform/ui/Widgets.h"
#include "vehicles/FlightReadout.h"

namespace game::test {
namespace {

// Checks the read-out in two stages: first the pure wording function on fixed numbers, then the
// live panel in the gameplay scene. The live test takes off, compares the panel's text with the
// player's own position, and lands again to see the panel go.
TEST(FlightReadoutWords, height_in_whole_metres_heading_in_three_digits_and_its_compass_point) {
    struct Case {
        float altitude, heading;
        const char* words;
    };
    // The edges are the point: 359.7 rounds to 360 and has to read 000, -90 wraps to 270, and 742
    // is 22, just short of the 22.5 where NE begins.
    const Case cases[] = {
        {84.4f, 0.0f, "ALT 84 m  HDG 000 N"},   {120.6f, 44.6f, "ALT 121 m  HDG 045 NE"},
        {5.0f, 90.0f, "ALT 5 m  HDG 090 E"},    {30.0f, 200.0f, "ALT 30 m  HDG 200 S"},
        {30.0f, -90.0f, "ALT 30 m  HDG 270 W"}, {30.0f, 337.0f, "ALT 30 m  HDG 337 NW"},
        {30.0f, 359.7f, "ALT 30 m  HDG 000 N"}, {-1.0f, 720.0f + 22.0f, "ALT -1 m  HDG 022 N"}};
    for (const auto& c : cases) EXPECT_EQ(FlightReadout::reading(c.altitude, c.heading), c.words);
}

class FlightReadoutShown : public GameplayFixture {};

TEST_F(FlightReadoutShown, hidden_on_the_road_and_shown_with_the_height_once_the_car_flies) {
    open_and_drive([](tp::PrefsStore& p) { p.set_int(keys::kTutorial, 1); });
    run(0.5);
    EXPECT_FALSE(shown("FlightReadout"));
    engine().input().set_axis("Vertical", 1.0f);
    press("Fly");
    for (int f = 0; f < 60 * 10 && switcher().currentControl != Control::Aeroplane; ++f) app_->step();
    ASSERT_EQ(switcher().currentControl, Control::Aeroplane);
    run(3);
    ASSERT_TRUE(shown("FlightReadout"));
    const std::string words = object("FlightReadoutText").get_component<tp::Text>()->text;
    // Rounded to the nearest metre like the read-out, so the two texts can be compared exactly.
    const int metres = static_cast<int>(std::lround(cs().Player->transform().position().y));
    const std::string height = "ALT " + std::to_string(metres) + " m  HDG ";
    // Finding the text at position 0 means that words starts with it; the digits of the heading
    // then follow directly.
    ASSERT_EQ(words.rfind(height, 0), 0u) << words;
    const int heading = std::stoi(words.substr(height.size(), 3));
    // Distance from north in either direction: 350 counts as 10.
    EXPECT_LT(std::min(heading, 360 - heading), 20) << words << ": north, up the avenue";
    press("Fly");  // wings away: a car again once it lands
    for (int f = 0; f < 60 * 20 && switcher().currentControl == Control::Aeroplane; ++f) app_->step();
    run(0.2);
    EXPECT_FALSE(shown("FlightReadout"));
}

}  // namespace
}  // namespace game::test
