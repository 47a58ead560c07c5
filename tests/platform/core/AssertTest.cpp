// TP_ASSERT: a failed check reaches the installed handler (the tests' fails the test), the default
// handler writes one log line, and the caller goes on with its fallback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Assert.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

namespace {

// Provokes failed checks on purpose and looks at what the handler receives, what the default
// handler logs and how the scene manager carries on. Messages land in this shared list through
// collect(), which is installed for the length of one test by a CollectAsserts object. That object
// empties the list at its start and puts the earlier handler back at its end.
std::vector<std::string> g_failures;
void collect(const tp::AssertFailure& f) {
    g_failures.emplace_back(f.message);
}

// Swaps the tests' failing handler for one that collects, for checks that are meant to fail.
struct CollectAsserts {
    // The swap happens as the member is initialised and keeps the handler it replaced, which the
    // destructor needs to restore.
    tp::AssertHandler previous = tp::set_assert_handler(collect);
    CollectAsserts() { g_failures.clear(); }
    ~CollectAsserts() { tp::set_assert_handler(previous); }
};

TEST(Assert, a_failed_check_calls_the_handler_and_yields_false_a_passing_one_costs_nothing) {
    CollectAsserts asserts;
    int built = 0;
    // The comma expression counts each call before building the text, so built shows whether the
    // macro evaluated its message.
    auto message = [&] { return ++built, std::string("slot 7 is not 0, 1 or 2"); };
    EXPECT_TRUE(TP_ASSERT(1 + 1 == 2, message()));
    EXPECT_EQ(built, 0) << "the message is only made for a failure";
    EXPECT_FALSE(TP_ASSERT(7 < 3, message()));
    EXPECT_EQ(g_failures, std::vector<std::string>{"slot 7 is not 0, 1 or 2"});
}

TEST(Assert, the_default_handler_logs_the_message_condition_and_place) {
    CollectAsserts asserts;
    // This replaces collect for the rest of the test; the destructor of asserts still brings back
    // the handler from before.
    tp::set_assert_handler(nullptr);  // the default, as in the game
    tp::LogCapture log;
    const bool ok = TP_ASSERT(false, "no preferences store");
    EXPECT_FALSE(ok);
    ASSERT_EQ(log.lines().size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test; the file name
    // is looked for separately.
    EXPECT_EQ(log.lines()[0].rfind("Assert: no preferences store (false at ", 0), 0u) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("AssertTest.cpp:"), std::string::npos) << log.lines()[0];
}

TEST(Assert, loading_a_scene_that_was_never_registered_is_a_failed_check_and_nothing_loads) {
    CollectAsserts asserts;
    tp::Engine engine;
    engine.scenes().load_scene(42);
    engine.scenes().load_scene_async(43);
    engine.step(0.016);
    EXPECT_EQ(engine.scenes().active(), nullptr);
    // One failure for each of the two calls, the immediate and the asynchronous; the ASSERT also
    // guards the index below.
    ASSERT_EQ(g_failures.size(), 2u);
    EXPECT_EQ(g_failures[0], "Scene 42 is not registered; load ignored");
}

TEST(Assert, a_scene_loads_by_its_registered_name_and_an_unknown_name_is_a_failed_check) {
    CollectAsserts asserts;
    tp::Engine engine;
    engine.scenes().register_scene({0, "Start", {[](tp::Scene& s) { s.create_object("first"); }}});
    engine.scenes().register_scene({2, "Gameplay", {[](tp::Scene& s) { s.create_object("city"); }}});
    engine.scenes().load_scene("Gameplay");
    // The load is requested by name above, and the active scene is examined only after a step.
    engine.step(0.016);
    ASSERT_NE(engine.scenes().active(), nullptr);
    EXPECT_EQ(engine.scenes().active()->build_index(), 2);
    EXPECT_TRUE(g_failures.empty());

    engine.scenes().load_scene("gameplay");  // names are exact
    engine.step(0.016);
    EXPECT_EQ(engine.scenes().active()->build_index(), 2) << "the loaded scene stays";
    EXPECT_EQ(g_failures,
              std::vector<std::string>{"no scene named \"gameplay\" is registered; load ignored"});
}

}  // namespace
