// The start scene: the run-by-run rating prompt kept in "review", the endings of the prompt and
// their timings, and the button-click event.
#include <optional>
#include <ostream>
#include <string>

#include "platform/core/Log.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "support/StartFixture.h"

namespace game::test {
namespace {

// The tolerance unit of the timing checks: they look two frames before and two frames after a due
// time, because an event can only be seen on a frame boundary.
constexpr double kFrame = 1.0 / 60;

struct RunCase {
    std::optional<int> stored;  // "review" before the run; nullopt: a fresh install
    int written;                // "review" after the run
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of RunCase.
// A failing case then prints as "review 2 -> 3" instead of raw bytes.
void PrintTo(const RunCase& c, std::ostream* os) {
    *os << "review " << (c.stored ? std::to_string(*c.stored) : "unset") << " -> " << c.written;
}

class StartRunsWithoutPrompt : public StartFixture, public ::testing::WithParamInterface<RunCase> {};

TEST_P(StartRunsWithoutPrompt, count_the_run_and_load_the_menu_two_seconds_after_start) {
    const RunCase c = GetParam();
    tp::LogCapture log;
    // The launch stores the value, starts the app and runs one frame, so the run has already been
    // counted when it returns.
    launch(c.stored);
    EXPECT_EQ(review(), c.written);
    EXPECT_FALSE(shown("starPanel"));
    EXPECT_FALSE(shown("LoadingPanel")) << "the splash goes as soon as the menu is scheduled";
    // Each launch builds a new app with its own clock, so these are absolute game times: still
    // scene 0 at about 1.967 s and scene 1 by about 2.033 s.
    run_until(2.0 - 2 * kFrame);
    EXPECT_EQ(scene(), 0);
    run_until(2.0 + 2 * kFrame);
    EXPECT_EQ(scene(), 1);
    EXPECT_EQ(review(), c.written) << "counted once per run";
    EXPECT_FALSE(log.contains("is this calling two"));
}

// A stored 1 is left out because it is the one value here that brings up the prompt. The last case
// is the largest 32-bit int, which must stay as it is instead of overflowing.
INSTANTIATE_TEST_SUITE_P(
    ReviewCounter, StartRunsWithoutPrompt,
    ::testing::Values(RunCase{std::nullopt, 1},      // fresh install: the prompt is due next run
                      RunCase{0, 1},                 // after a low rating: asks again next run
                      RunCase{2, 3}, RunCase{5, 6},  // done: counts on and never asks again
                      RunCase{6, 7}, RunCase{-3, -2},
                      RunCase{2147483647, 2147483647}));  // never wraps to negative

TEST_F(StartFixture, the_second_run_shows_the_prompt_and_waits_with_no_time_limit) {
    // No value is passed to either launch, so the 1 that triggers the prompt comes from the first
    // run's own count, kept in the shared data directory.
    launch();
    run(2.5);
    ASSERT_EQ(scene(), 1);
    ASSERT_EQ(review(), 1);

    tp::LogCapture log;
    launch();
    EXPECT_TRUE(log.contains("is this calling two"));
    EXPECT_TRUE(shown("starPanel"));
    EXPECT_TRUE(shown("LoadingPanel"));
    EXPECT_EQ(lit_stars(), 0);
    run(3600);
    EXPECT_EQ(scene(), 0);
    EXPECT_TRUE(shown("starPanel"));
    EXPECT_EQ(review(), 1);
}

// One rating and its expected timeline. Both times count from the tap, so the menu time includes
// the decision delay: 0.5 + 2.0 = 2.5 for a low rating and 1.0 + 2.0 = 3.0 for a high one.
struct RatingCase {
    int star;
    double decided_after;  // seconds from the tap to CancelRate / OkThanks
    int review_written;
    bool opens_store;
    double menu_after;  // seconds from the tap to scene 1
};

void PrintTo(const RatingCase& c, std::ostream* os) {
    *os << c.star << " stars";
}

class StarRatings : public StartFixture, public ::testing::WithParamInterface<RatingCase> {};

TEST_P(StarRatings, light_the_stars_then_end_the_prompt_on_time) {
    const RatingCase c = GetParam();
    launch(1);
    // The returned time is the clock after the frame that handled the tap, and every later
    // deadline in this test is measured from it.
    const double tap = press("Stars(" + std::to_string(c.star) + ")");
    EXPECT_EQ(lit_stars(), c.star);
    EXPECT_EQ(controller()->startcOUNT, c.star);

    // Just before the deadline nothing may have happened yet: the panel is up, the stored value is
    // still 1 and no page was opened. The same facts are checked again four frames later, which
    // pins the moment of the decision.
    run_until(tap + c.decided_after - 2 * kFrame);
    EXPECT_TRUE(shown("starPanel"));
    EXPECT_EQ(review(), 1);
    EXPECT_TRUE(opened.empty());
    run_until(tap + c.decided_after + 2 * kFrame);
    EXPECT_FALSE(shown("starPanel"));
    EXPECT_EQ(review(), c.review_written);
    EXPECT_FALSE(shown("LoadingPanel"));
    EXPECT_EQ(shown("thankyouPanel"), !c.opens_store) << "thanks only after a low rating";
    if (c.opens_store) {
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].url, kStorePage);
        // The page opens on a frame, not exactly at the deadline, so the gap may be off by up to
        // one and a half frames.
        EXPECT_NEAR(opened[0].at - tap, c.decided_after, 1.5 * kFrame);
    } else {
        EXPECT_TRUE(opened.empty());
        run_until(tap + c.decided_after + 1.0 + 2 * kFrame);
        EXPECT_FALSE(shown("thankyouPanel")) << "the thanks stay up for a second";
    }

    run_until(tap + c.menu_after - 2 * kFrame);
    EXPECT_EQ(scene(), 0);
    run_until(tap + c.menu_after + 2 * kFrame);
    EXPECT_EQ(scene(), 1);
    EXPECT_EQ(review(), c.review_written);
}

// Three and four sit on either side of the border between a low and a high rating. A low one
// stores 0, so the next run asks again; a high one stores 5, which ends the asking.
INSTANTIATE_TEST_SUITE_P(OneToFive, StarRatings,
                         ::testing::Values(RatingCase{1, 0.5, 0, false, 2.5},
                                           RatingCase{3, 0.5, 0, false, 2.5},
                                           RatingCase{4, 1.0, 5, true, 3.0},
                                           RatingCase{5, 1.0, 5, true, 3.0}));

// Counted from the first tap, CancelRate runs at 0.5 s and OkThanks at about 1.32 s. The second
// tap does not cancel the first, so review goes to 0 and then to 5.
TEST_F(StartFixture, two_then_five_within_half_a_second_runs_both_follow_ups) {
    launch(1);
    const double first = press("Stars(2)");
    run(0.3);
    const double second = press("Stars(5)");
    EXPECT_EQ(lit_stars(), 5);
    EXPECT_EQ(controller()->startcOUNT, 5);

    run_until(first + 0.5 + 2 * kFrame);
    EXPECT_EQ(review(), 0) << "CancelRate of the first tap";
    EXPECT_TRUE(shown("thankyouPanel"));
    run_until(second + 1.0 + 2 * kFrame);
    EXPECT_EQ(review(), 5) << "OkThanks of the second tap";
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NEAR(opened[0].at - second, 1.0, 1.5 * kFrame);
    // The thanks came up at 0.5 s and would stay until about 1.5 s. At this point only about 1.35
    // s have passed, so it is the second follow-up that took them down early.
    EXPECT_FALSE(shown("thankyouPanel"));

    run_until(first + 2.5 - 2 * kFrame);
    EXPECT_EQ(scene(), 0);
    run_until(first + 2.5 + 2 * kFrame);
    EXPECT_EQ(scene(), 1) << "the first LoadNextScene wins";
    // The second tap's menu load would fall due about 3.3 s after the first tap. Running past it
    // shows that it neither changes the scene nor opens the page again.
    run(5);
    EXPECT_EQ(scene(), 1);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(StartFixture, a_later_low_star_hides_no_lit_star) {
    launch(1);
    press("Stars(4)");
    // This tap comes one frame after the other, so both follow-ups are pending: CancelRate at
    // about 0.5 s and OkThanks at 1.0 s. The 1.2 s run below covers both.
    press("Stars(2)");
    EXPECT_EQ(lit_stars(), 4);
    EXPECT_EQ(controller()->startcOUNT, 2);
    run(1.2);
    EXPECT_TRUE(opened.empty()) << "OkThanks reads the last count, 2";
    EXPECT_EQ(review(), 0);
}

TEST_F(StartFixture, a_star_value_out_of_range_changes_only_the_count) {
    launch(1);
    // The values go straight to the controller, not through a button press. The long run
    // afterwards would reveal a follow-up scheduled by mistake, since the slowest one finishes in
    // 3 s.
    for (int star : {0, 6, -1, 100}) {
        controller()->Stars(star);
        EXPECT_EQ(controller()->startcOUNT, star);
    }
    run(60);
    EXPECT_EQ(lit_stars(), 0);
    EXPECT_TRUE(shown("starPanel"));
    EXPECT_EQ(review(), 1);
    EXPECT_EQ(scene(), 0);
}

TEST_F(StartFixture, closing_the_prompt_marks_it_done_and_moves_on_to_the_menu) {
    launch(1);
    // Closing has no decision delay: the panel is gone and 5 is stored within the frame of the
    // press. Only the menu load waits, two seconds from here.
    const double tap = press("OffStar_Panel");
    EXPECT_FALSE(shown("starPanel"));
    EXPECT_EQ(review(), 5);
    EXPECT_TRUE(opened.empty());
    run_until(tap + 2.0 + 2 * kFrame);
    EXPECT_EQ(scene(), 1);

    launch();
    EXPECT_EQ(review(), 6) << "never asks again";
    EXPECT_FALSE(shown("starPanel"));
}

TEST_F(StartFixture, the_rate_button_opens_the_store_page_from_settings_and_keeps_the_prompt) {
    launch(1);
    press("RateUs");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].url, kStorePage);
    // Ten seconds is longer than any rating follow-up in these tests, so a scene still at 0 means
    // that this button schedules no menu load.
    run(10);
    EXPECT_EQ(scene(), 0);
    EXPECT_EQ(review(), 1);
}

TEST_F(StartFixture, buttons_report_their_clicks_under_their_own_names) {
    launch(1);
    press("RateUs");
    press("Stars(3)");
    // The service is held through its interface; the cast reaches the recorded events. The size is
    // asserted before indexing so that a missing event fails the test instead of reading past the
    // end.
    auto* sdk = dynamic_cast<tp::JsonlAnalytics*>(app().engine().services().analytics);
    ASSERT_NE(sdk, nullptr);
    ASSERT_EQ(sdk->events().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(sdk->events()[i].name, "ButtonPressedOrvanta");
        ASSERT_EQ(sdk->events()[i].params.size(), 2u);
        EXPECT_EQ(sdk->events()[i].params[0], (tp::AnalyticsParam{"ScreenName", "StartScene"}));
    }
    EXPECT_EQ(sdk->events()[0].params[1], (tp::AnalyticsParam{"ButtonClicked", "RateUs"}));
    EXPECT_EQ(sdk->events()[1].params[1], (tp::AnalyticsParam{"ButtonClicked", "Stars(3)"}));
}

}  // namespace
}  // namespace game::test
