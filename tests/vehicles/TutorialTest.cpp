// The first drive's tutorial in the gameplay scene: eight hints of three seconds of game time.
#include <array>

#include "support/GameplayFixture.h"

#include "game/PersistentKeys.h"
#include "vehicles/Tutorial.h"

namespace game::test {
namespace {

class TutorialOverlay : public GameplayFixture {
public:
    // The component pointer is dereferenced unchecked, so the gameplay scene must be open before
    // this is called.
    Tutorial& tutorial() { return *object("TutorialObj").get_component<Tutorial>(); }
    // The markers shown now, by name.
    std::vector<std::string> markers() {
        // Names come out in the order of the list below, which has Garag before Reset, not in the
        // order of the hints. A marker under a hidden parent is left out.
        std::vector<std::string> on;
        const Tutorial& t = tutorial();
        for (tp::GameObject* m : {t.Gas, t.Brake, t.Steer, t.Fly, t.Boost, t.Cam, t.Garag, t.Reset})
            if (m && m->active_in_hierarchy()) on.push_back(m->name);
        return on;
    }
};

TEST_F(TutorialOverlay, eight_hints_three_seconds_each_one_marker_at_a_time_then_done_for_good) {
    open_and_drive();
    frames(1);  // the overlay's first frame
    const std::array<std::pair<const char*, const char*>, 8> steps{{
        {"Gas", "Press to speed up the car."},
        {"Brake", "Press to speed down the car."},
        {"Steer", "Move joystick to steer the car."},
        {"Fly", "Press to fly the car."},
        {"Boost", "Press to boost the car."},
        {"Cam", "Press to change the camera."},
        {"Reset", "Press to reset the car."},
        {"Garag", "Press to change the car."},
    }};
    // Each pass checks a hint at its start and 1.5 s in, then runs another 1.5 s so that the next
    // pass begins on the next hint; the eight take 24 s. The key must still read 0 during the last
    // one.
    for (const auto& [marker, hint] : steps) {
        EXPECT_TRUE(shown("TextObj"));
        EXPECT_EQ(text("TutorialText"), hint);
        EXPECT_EQ(markers(), std::vector<std::string>{marker});
        run(1.5);
        EXPECT_EQ(text("TutorialText"), hint) << "a hint stays three seconds";
        EXPECT_EQ(prefs().get_int(keys::kTutorial, 0), 0);
        run(1.5);
    }
    EXPECT_TRUE(markers().empty());
    EXPECT_FALSE(shown("TextObj"));
    EXPECT_TRUE(shown("TutorialObj")) << "the object itself stays";
    EXPECT_EQ(prefs().get_int(keys::kTutorial, 0), 1);
    EXPECT_TRUE(shown("Gameplay")) << "the player drove throughout";
}

TEST_F(TutorialOverlay, a_pause_holds_the_current_hint) {
    open_and_drive();
    run(4);  // the second hint
    // step() counts from one here: 4 s lies between 3 and 6 s, the second hint's span.
    ASSERT_EQ(tutorial().step(), 2);
    press("Quit(Open)");
    run(30);
    EXPECT_EQ(tutorial().step(), 2);
    EXPECT_EQ(markers(), std::vector<std::string>{"Brake"});
    press("Quit(No)");
    // 4 s before the pause and 2.1 s after it make 6.1 s, just past the change at 6 s.
    run(2.1);
    EXPECT_EQ(tutorial().step(), 3);
}

}  // namespace
}  // namespace game::test
