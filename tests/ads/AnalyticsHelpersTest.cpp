// The analytics helpers: exactly N pairs in argument order for the N-pair helper, the start
// scene's own helpers and its click event, and no SDK wired.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/AnalyticsEvents.h"
#include "app/GameApp.h"
#include "flow/StartScene.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/sdk/AnalyticsSdk.h"

namespace game::test {
namespace {

// A recording SDK stands in for the real one, so the tests see the events that the helpers hand to
// the engine's analytics service. The free helpers take the engine as an argument, while the start
// scene's own helpers reach the same service slot from inside a running app. In both cases the SDK
// must be wired before the helper is called; with an empty slot the event becomes a log line.
struct Recorder : tp::AnalyticsSdk {
    std::vector<tp::AnalyticsEvent> events;
    void log_event(std::string_view name, const tp::AnalyticsParams& params) override {
        // The name arrives as a view, so it is copied into a string that outlives the call. The
        // last field is a fixed 0.0 that no check here looks at.
        events.push_back({std::string(name), params, 0.0});
    }
};

// Builds the expected list, so first_pairs(2) is param1=value1, param2=value2. Since no two keys
// or values are alike, a swapped, repeated or dropped argument makes the comparison fail.
tp::AnalyticsParams first_pairs(int n) {
    tp::AnalyticsParams p;
    for (int i = 1; i <= n; ++i) p.push_back({"param" + std::to_string(i), "value" + std::to_string(i)});
    return p;
}

TEST(AnalyticsHelpers, the_n_pair_helper_sends_exactly_n_distinct_pairs_in_argument_order) {
    tp::Engine engine;
    Recorder sdk;
    engine.services().analytics = &sdk;
    using namespace analytics;
    const std::string e = "Event", p1 = "param1", v1 = "value1", p2 = "param2", v2 = "value2", p3 = "param3",
                      v3 = "value3", p4 = "param4", v4 = "value4", p5 = "param5", v5 = "value5",
                      p6 = "param6", v6 = "value6", p7 = "param7", v7 = "value7", p8 = "param8",
                      v8 = "value8";
    // Position decides the expected count: the helper at index n - 1 must send n pairs, so a new
    // entry has to go in at its own place.
    const std::vector<std::function<void()>> helpers = {
        [&] { OneParamAnalyticsFunc(engine, e, p1, v1); },
        [&] { TwoParamAnalyticsFunc(engine, e, p1, v1, p2, v2); },
        [&] { ThreeParamAnalyticsFunc(engine, e, p1, v1, p2, v2, p3, v3); },
        [&] { FourParamAnalyticsFunc(engine, e, p1, v1, p2, v2, p3, v3, p4, v4); },
        [&] { FiveParamAnalyticsFunc(engine, e, p1, v1, p2, v2, p3, v3, p4, v4, p5, v5); },
        [&] { SixParamAnalyticsFunc(engine, e, p1, v1, p2, v2, p3, v3, p4, v4, p5, v5, p6, v6); },
        [&] { SevenParamAnalyticsFunc(engine, e, p1, v1, p2, v2, p3, v3, p4, v4, p5, v5, p6, v6, p7, v7); },
        [&] {
            EightParamAnalyticsFunc(engine, e, p1, v1, p2, v2, p3, v3, p4, v4, p5, v5, p6, v6, p7, v7, p8,
                                    v8);
        },
    };
    for (size_t n = 1; n <= helpers.size(); ++n) {
        // Cleared before each helper so that index 0 below is the event of this helper and not of
        // the one before.
        sdk.events.clear();
        helpers[n - 1]();
        // Stops the test on a wrong count, because the next lines read events[0] and would run off
        // an empty vector.
        ASSERT_EQ(sdk.events.size(), 1u) << n;
        EXPECT_EQ(sdk.events[0].name, "Event");
        EXPECT_EQ(sdk.events[0].params, first_pairs(static_cast<int>(n))) << n << " pairs";
    }
}

TEST(AnalyticsHelpers, without_an_sdk_the_event_is_dropped_with_a_log_line) {
    tp::Engine engine;
    tp::LogCapture log;
    analytics::OneParamAnalyticsFunc(engine, "Lost", "a", "b");
    EXPECT_TRUE(log.contains("Analytics: no analytics SDK; event Lost dropped"));
}

TEST(StartSceneAnalytics, own_helpers_and_the_click_event_reach_the_wired_sdk_in_order) {
    app::GameApp app(app::AppOptions{.data_dir = "", .in_memory_prefs = true});
    Recorder sdk;
    // Wired before start, so anything the scene reported while starting would be recorded too. The
    // exact count of four below therefore also shows that start and the first step send nothing.
    app.engine().services().analytics = &sdk;
    app.start();
    app.step();
    // The object's name and the component's type are both StartScene; find gives the object and
    // get_component the controller on it.
    auto* c = app.engine().scenes().find("StartScene")->get_component<StartScene>();
    ASSERT_NE(c, nullptr);

    c->OneParamAnalyticsFunc("param1", "param1", "value1");
    c->TwoParamAnalyticsFunc("E", "param1", "value1", "param2", "value2");
    c->ThreeParamAnalyticsFunc("E", "param1", "value1", "param2", "value2", "param3", "value3");
    c->FireBaseEvenetClick("");
    ASSERT_EQ(sdk.events.size(), 4u);
    EXPECT_EQ(sdk.events[0].params, first_pairs(1));
    EXPECT_EQ(sdk.events[1].params, first_pairs(2));
    EXPECT_EQ(sdk.events[2].params, first_pairs(3));
    EXPECT_EQ(sdk.events[3].name, "ButtonPressedOrvanta");
    EXPECT_EQ(sdk.events[3].params,
              (tp::AnalyticsParams{{"ScreenName", "StartScene"}, {"ButtonClicked", ""}}))
        << "an empty button name is still reported";
    // The recorder is declared after the app and is destroyed before it, so the service pointer is
    // cleared here to keep the app's teardown from meeting a dead object.
    app.engine().services().analytics = nullptr;
}

}  // namespace
}  // namespace game::test
