/*
 * Checks everything that waits for a time or a turn: scheduled calls, routines, queued presses,
 * fixed steps and work posted from other threads. Nearly all tests use a host with one plain
 * component as owner and advance the engine by chosen steps, so the results depend on simulated
 * time and not on the machine's clock. Scheduled calls and game-time waits follow the scaled
 * clock, which a time scale of zero or a hold stops, while real-time waits run on. Calls and
 * routines belong to a component and end with it.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/core/Clickable.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace {

// An engine with a single loaded scene. The component pointer is set while the scene builds, so it
// is ready once the constructor returns; it does not own the component and dangles after a test
// destroys that object and steps.
struct Host {
    tp::Engine engine;
    tp::Component* comp = nullptr;
    Host() {
        engine.scenes().register_scene({0, "T", {[this](tp::Scene& s) {
                                            comp = &s.create_object("o").add_component<tp::Component>();
                                        }}});
        engine.scenes().load_now(0);
    }
    void run(double seconds, double dt = 1.0 / 60) {
        // Rounds to the nearest whole frame, so the time run can differ slightly from the time
        // asked for: 1.99 s at 60 frames a second is 119.4 frames, which becomes 119.
        const int n = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < n; ++i) engine.step(dt);
    }
};

TEST(ScheduledCalls, fire_on_game_time_and_hold_while_time_is_stopped) {
    Host h;
    int fired = 0;
    h.comp->invoke("LoadNextScene", 2.0, [&] { ++fired; });
    h.run(1.99);
    EXPECT_EQ(fired, 0);
    h.engine.time().time_scale = 0;
    h.run(10);
    EXPECT_EQ(fired, 0);
    h.engine.time().time_scale = 1;
    // One more frame: the 119 before the stop reached 1.983 s of game time, and this one brings it
    // to 2.0, when the call is due. The ten stopped seconds count for nothing.
    h.run(0.02);
    EXPECT_EQ(fired, 1);
    h.run(5);
    EXPECT_EQ(fired, 1);
}

TEST(ScheduledCalls, repeat_without_drift_and_cancel_by_name_drops_every_pending_repetition) {
    Host h;
    std::vector<double> at;
    int other = 0;
    h.comp->invoke_repeating("Timer_Start", 1.0, 1.0, [&] { at.push_back(h.engine.time().time); });
    // A second series under the same name, half a second off and stored with a minus sign to tell
    // the two apart. In three seconds they give -0.5, 1, -1.5, 2, -2.5 and 3, six entries with the
    // first series' third call last.
    h.comp->invoke_repeating("Timer_Start", 0.5, 1.0, [&] { at.push_back(-h.engine.time().time); });
    h.comp->invoke("Other", 3.5, [&] { ++other; });
    h.run(3.0);
    ASSERT_EQ(at.size(), 6u);
    EXPECT_NEAR(at[5], 3.0, 0.02);
    EXPECT_TRUE(h.comp->is_invoking("Timer_Start"));
    h.comp->cancel_invoke("Timer_Start");
    EXPECT_FALSE(h.comp->is_invoking("Timer_Start"));
    h.run(3.0);
    EXPECT_EQ(at.size(), 6u);
    EXPECT_EQ(other, 1);  // other names are untouched
}

TEST(ScheduledCalls, a_call_may_cancel_itself_or_reschedule_under_its_own_name) {
    Host h;
    int ticks = 0, window = 0;
    h.comp->invoke_repeating("Timer_Start", 1.0, 1.0, [&] {
        if (++ticks == 3) {
            // Cancels the series from inside its own call, so the scheduler must not file the next
            // repetition once the call returns. The fourth tick never comes, while the new call,
            // filed in the same place, fires a second later.
            h.comp->cancel_invoke("Timer_Start");
            h.comp->invoke("FuelEndWindow", 1.0, [&] { ++window; });
        }
    });
    h.run(10);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(window, 1);
}

TEST(ScheduledCalls, die_with_their_component) {
    Host h;
    int fired = 0;
    h.comp->invoke("x", 1.0, [&] { ++fired; });
    h.comp->game_object().destroy();
    h.run(2);
    EXPECT_EQ(fired, 0);
    // The call is removed from the list, not just skipped when it comes due.
    EXPECT_EQ(h.engine.invokes().count(), 0u);
}

// Both helpers note real time on waking, whichever clock they wait on. Their references are kept
// across the wait, so the vector and the engine must outlive the routine.
tp::Routine on_game_time(std::vector<double>& out, tp::Engine& e) {
    co_await tp::wait_seconds(2);
    out.push_back(e.time().real_time);
}
tp::Routine on_real_time(std::vector<double>& out, tp::Engine& e) {
    co_await tp::wait_real_seconds(2);
    out.push_back(e.time().real_time);
}

TEST(Routines, real_time_waits_run_on_at_time_scale_zero_game_time_waits_do_not) {
    Host h;
    std::vector<double> game, real;
    h.engine.time().time_scale = 0;
    h.comp->start_routine(on_game_time(game, h.engine));
    h.comp->start_routine(on_real_time(real, h.engine));
    h.run(3);
    EXPECT_TRUE(game.empty());
    ASSERT_EQ(real.size(), 1u);
    EXPECT_NEAR(real[0], 2.0, 1.0 / 60);
    h.engine.time().time_scale = 1;
    // The game-time wait has used up none of its two seconds so far, so it needs all of them now;
    // the extra tenth absorbs frame rounding.
    h.run(2.1);
    EXPECT_EQ(game.size(), 1u);
}

struct Tap : tp::Component, tp::Clickable {
    int* taps = nullptr;
    bool interactable() const override { return true; }
    // The counter has no null check, so a test has to set it before a press can arrive.
    void click() override { ++*taps; }
};

// A press carries its button, not its name: it reaches that button even where an earlier object
// has the same name, nothing once the button is gone, and under a hold only the holder's buttons.
TEST(Presses, reach_the_button_they_were_given_whatever_its_name_finds) {
    Host h;
    int first = 0, second = 0, advert = 0;
    tp::Scene& s = h.engine.scenes().persistent();
    s.create_object("Go").add_component<Tap>().taps = &first;
    tp::GameObject& later = s.create_object("Go");
    auto& tap = later.add_component<Tap>();
    tap.taps = &second;
    tp::GameObject& holder = s.create_object("Advert");
    holder.add_child("Go").add_component<Tap>().taps = &advert;

    EXPECT_EQ(h.engine.find_clickable("Go").get()->game_object().name, "Go");
    EXPECT_FALSE(h.engine.find_clickable("Nothing"));
    h.engine.input().queue_press(tp::Handle<tp::Component>(&tap));
    h.engine.step(0.01);
    EXPECT_EQ(first, 0) << "the name finds the first Go; the press is the later one's";
    EXPECT_EQ(second, 1);

    h.engine.hold_game(&holder);
    EXPECT_EQ(h.engine.find_clickable("Go").get()->game_object().parent(), &holder)
        << "names resolve inside the hold";
    // This button is outside the holder, so its press is dropped and not saved up: the count is
    // still 1 after the hold has ended and more frames have run.
    h.engine.input().queue_press(tp::Handle<tp::Component>(&tap));
    h.engine.input().queue_press(h.engine.find_clickable("Go"));
    h.engine.step(0.01);
    EXPECT_EQ(second, 1) << "the game's buttons are covered";
    EXPECT_EQ(advert, 1);
    h.engine.hold_game(nullptr);

    h.engine.input().queue_press(tp::Handle<tp::Component>(&tap));
    // The press is queued while the button still exists, so the check has to come on delivery, not
    // on queuing.
    later.destroy();
    h.engine.step(0.01);
    h.engine.step(0.01);
    EXPECT_EQ(second, 1) << "a press of a button gone by the next frame does nothing";
}

TEST(HeldGame, stands_still_on_top_of_its_time_scale_while_real_time_and_the_holders_buttons_go_on) {
    Host h;
    std::vector<double> game, real;
    int fired = 0, game_taps = 0, advert_taps = 0;
    // A frame here adds about 8 ms of game time, roughly eight repetitions, of which one fires.
    // The series is thus overdue throughout, and a hold that merely stopped the clock would still
    // let a call through each frame.
    h.comp->invoke_repeating("Timer_Start", 0.0, 0.001, [&] { ++fired; });  // falls behind, one a frame
    auto& game_button = h.engine.scenes().active()->create_object("Fly").add_component<Tap>();
    game_button.taps = &game_taps;
    auto& advert = h.engine.scenes().active()->create_object("Advert");
    advert.add_child("Close").add_component<Tap>().taps = &advert_taps;
    h.engine.time().time_scale = 0.5f;
    h.run(0.5);
    const int fired_before = fired;
    const double game_before = h.engine.time().time;

    h.engine.hold_game(&advert);
    h.comp->start_routine(on_game_time(game, h.engine));
    h.comp->start_routine(on_real_time(real, h.engine));
    h.engine.input().queue_key_down("F");
    // The axis is set during the hold, reads zero until it ends and then shows this value, so the
    // input is masked and not thrown away.
    h.engine.input().set_axis("Vertical", 1.0f);
    h.engine.input().queue_press(h.engine.find_clickable("Fly"));
    h.engine.input().queue_press(h.engine.find_clickable("Close"));
    h.run(3);
    EXPECT_EQ(h.engine.time().time, game_before);
    // The frame's delta is zero although the scale still reads 0.5, so the hold works beside the
    // scale and has nothing to restore afterwards.
    EXPECT_EQ(h.engine.time().delta_time, 0.0f);
    EXPECT_EQ(h.engine.time().time_scale, 0.5f) << "the game's own scale is kept";
    EXPECT_EQ(fired, fired_before) << "calls that fell behind wait as well";
    EXPECT_TRUE(game.empty());
    EXPECT_EQ(real.size(), 1u) << "real-time waits go on";
    EXPECT_EQ(game_taps, 0);
    EXPECT_EQ(advert_taps, 1) << "the advert's own buttons still work";
    EXPECT_EQ(h.engine.input().axis("Vertical"), 0.0f);

    h.engine.hold_game(nullptr);
    h.run(0.1);
    EXPECT_GT(h.engine.time().time, game_before);
    EXPECT_GT(fired, fired_before);
    EXPECT_EQ(h.engine.input().axis("Vertical"), 1.0f) << "what the player still holds shows again";
}

tp::Routine child(std::vector<int>& log) {
    log.push_back(2);
    co_await tp::wait_seconds(0.5);
    log.push_back(3);
}
tp::Routine parent(std::vector<int>& log) {
    log.push_back(1);
    co_await child(log);
    log.push_back(4);
    co_await tp::end_of_frame();
    log.push_back(5);
}

TEST(Routines, run_to_their_first_wait_at_once_and_a_child_resumes_its_parent) {
    Host h;
    std::vector<int> log;
    h.comp->start_routine(parent(log));
    // Starting the parent runs it into the child and on to the child's wait before the start call
    // returns, with no frame stepped.
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    h.run(0.5);
    // The wait ends in the last of these thirty frames. The child's end, the parent's next line
    // and its end-of-frame wait all fall in that same frame, or the 5 would be missing.
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(h.engine.routines().count(), 0u);
}

// Never ends by itself; it stops only when its owner or its id is stopped. The counter is held by
// reference and has to stay in place until then.
tp::Routine ticker(int& n) {
    for (;;) {
        co_await tp::wait_seconds(0.5);
        ++n;
    }
}

TEST(Routines, interleave_at_their_waits_and_die_with_their_component_or_object) {
    Host h;
    int a = 0, b = 0;
    h.comp->start_routine(ticker(a));
    auto id = h.comp->start_routine(ticker(b));
    h.run(1.0);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 2);
    // Stops one routine by its id; the other, with the same owner and the same body, keeps
    // counting.
    h.comp->stop_routine(id);
    h.run(1.0);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 2);
    h.comp->game_object().set_active(false);  // routines stop with their object
    h.run(1.0);
    EXPECT_EQ(a, 4);
    // Hiding the object removes its routines for good instead of suspending them.
    EXPECT_EQ(h.engine.routines().count(), 0u);
}

// Adds a parent waiting on an endless child, so that stopping the owner has to take down both, and
// each of these counts as two routines.
tp::Routine ticking_child(int& n) {
    co_await ticker(n);
}

// Owners whose routines and calls are interleaved, whose freed slots are taken again and whose
// call list was compacted in between: stopping one owner stops all of its own and nothing else.
TEST(OwnerIndex, stopping_one_owner_leaves_every_other_owners_routines_and_calls_running) {
    Host h;
    std::vector<tp::Component*> owners{h.comp};
    for (int i = 0; i < 3; ++i)
        owners.push_back(&h.engine.scenes().active()->create_object("o").add_component<tp::Component>());
    // Sized once and never grown afterwards, since the routines below keep references to single
    // elements.
    std::vector<int> ticks(owners.size()), calls(owners.size());
    std::vector<int> log;
    for (size_t i = 0; i < owners.size(); ++i) {
        owners[i]->start_routine(parent(log));  // done in half a second: its slots are reused
        owners[i]->invoke("once", 0.1, [] {});  // fires first: the call list is compacted
    }
    h.run(0.6);
    for (size_t i = 0; i < owners.size(); ++i) {
        owners[i]->start_routine(ticker(ticks[i]));
        owners[i]->start_routine(ticking_child(ticks[i]));
        owners[i]->invoke_repeating("tick", 0.5, 0.5, [&calls, i] { ++calls[i]; });
    }
    h.run(1.0);
    owners[1]->stop_all_routines();
    owners[1]->cancel_all_invokes();
    // Stops only the routines of this owner. Its repeating call goes on to 4, which shows that the
    // two kinds of work are ended separately.
    owners[2]->stop_all_routines();
    h.run(1.0);
    // Each owner has two counting routines with two ticks a second each, so 4 after the first
    // second and 8 after the second; the owners at index 1 and 2 stay at 4.
    EXPECT_EQ(ticks, (std::vector<int>{8, 4, 4, 8}));
    EXPECT_EQ(calls, (std::vector<int>{4, 2, 4, 4}));
    EXPECT_EQ(h.engine.routines().count(), 6u);  // each owner left: a ticker, a parent, its child
    EXPECT_EQ(h.engine.invokes().count(), 3u);
}

// The list of seconds is taken by value so that it lives in the routine itself; a reference to the
// caller's temporary list would dangle after the first wait.
tp::Routine waits(std::vector<char>& log, char name, std::vector<double> seconds) {
    for (double s : seconds) {
        co_await tp::wait_seconds(s);
        log.push_back(name);
    }
}

// Waits filed in and out of due order, and equal due times, come due earliest first and, at the
// same time, in the order they were filed, however many are due in one pass.
TEST(Routines, timed_waits_come_due_in_due_order_and_equal_ones_in_filing_order) {
    Host h;
    std::vector<char> log;
    h.comp->start_routine(waits(log, 'a', {0.3, 0.1}));
    h.comp->start_routine(waits(log, 'b', {0.1, 0.3}));
    h.comp->start_routine(waits(log, 'c', {0.3}));
    h.comp->start_routine(waits(log, 'd', {0.2, 0.2}));
    h.comp->start_routine(waits(log, 'e', {0.1}));
    h.engine.step(0.1);
    EXPECT_EQ(std::string(log.begin(), log.end()), "be");
    h.engine.step(0.25);  // t = 0.35: d (0.2), then a and c (0.3, in filing order)
    EXPECT_EQ(std::string(log.begin(), log.end()), "bedac");
    // The last letters also show that a new wait counts from the moment of waking, not from the
    // time that was due. Counted from due times, b, d and a would all fall at 0.4 and come out as
    // bda.
    h.engine.step(1.0);  // b refiled at 0.1 for 0.4, d at 0.35 for 0.55, a at 0.35 for 0.45
    EXPECT_EQ(std::string(log.begin(), log.end()), "bedacbad");
}

struct StepCounter : tp::Component {
    int* steps;
    explicit StepCounter(int* s) : steps(s) {}
    void fixed_update() override { ++*steps; }
};

TEST(FixedSteps, a_long_frame_runs_at_most_the_cap_and_drops_the_backlog) {
    tp::Engine engine;
    int steps = 0;
    engine.scenes().register_scene(
        {0, "T", {[&](tp::Scene& s) { s.create_object("o").add_component<StepCounter>(&steps); }}});
    engine.scenes().load_now(0);
    // A frame of no length gets the start over with and runs no fixed step, so the counts below
    // begin from zero.
    engine.step(0.0);
    engine.step(1.0);  // the longest frame the runner takes keeps all of its steps
    EXPECT_EQ(steps, 50);
    steps = 0;
    engine.step(30.0);  // a stall: capped, and the 29 s behind are not paid back later
    EXPECT_EQ(steps, engine.time().max_fixed_steps_per_frame);
    steps = 0;
    // At 0.02 s a step, 0.05 s holds two whole steps; any backlog left from the stall would show
    // here as more.
    engine.step(0.05);
    EXPECT_EQ(steps, 2);
    EXPECT_DOUBLE_EQ(engine.time().time, 31.05);  // game time itself is not capped
}

TEST(MainThreadQueue, work_posted_from_another_thread_runs_in_the_next_frame_on_the_main_thread) {
    Host h;
    std::thread::id ran_on;
    int runs = 0;
    std::thread worker([&] {
        h.engine.main_thread().post([&] {
            ran_on = std::this_thread::get_id();
            ++runs;
        });
    });
    // Joining first makes the counter fit to read here and proves that the work was already
    // posted, so the zero below means it was queued and not run on the worker.
    worker.join();
    EXPECT_EQ(runs, 0);
    h.engine.step(1.0 / 60);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ran_on, std::this_thread::get_id());
}

}  // namespace
