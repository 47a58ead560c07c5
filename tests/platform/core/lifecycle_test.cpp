/*
 * Checks when the engine calls components, moves between scenes and resolves transforms. Most
 * tests build a small scene of probes, step whole frames and compare the shared journal with the
 * exact list of calls expected, so an extra, missing or misplaced call fails as surely as a wrong
 * one. The journal is usually cleared just before the act under test, which leaves only that act's
 * calls to compare. The scene loading tests count steps instead, and the transform test needs no
 * step at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace {

using tp::Engine;
using tp::GameObject;

// Writes every call it receives into a shared journal, prefixed with its name.
struct Probe : tp::Component {
    // The journal is held by reference and written to even during teardown, so it has to outlive
    // every probe.
    Probe(std::vector<std::string>& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    void awake() override { note("awake"); }
    void on_enable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void late_update() override { note("late"); }
    void fixed_update() override {
        // Fixed steps are recorded only on request: one lasts 0.02 s while the default frame lasts
        // 0.01 s, so they would turn up in some frames and not in others and blur the exact
        // comparisons.
        if (record_fixed) note("fixed");
    }
    void on_disable() override { note("disable"); }
    void on_destroy() override { note("destroy"); }
    void on_application_pause(bool p) override { note(p ? "pause" : "resume"); }
    void note(const char* what) { journal_.push_back(name_ + ":" + what); }
    std::vector<std::string>& journal_;
    std::string name_;
    bool record_fixed = false;
};

// A one-scene game for the lifecycle tests. A test fills in build, calls load and then steps
// frames; the registered stage calls build through this object, so build has to be set before
// load, as calling an empty std::function throws.
struct World {
    std::vector<std::string> journal;  // outlives the engine, whose teardown still writes to it
    std::function<void(tp::Scene&)> build;
    Engine engine;

    // Uses the immediate load, so the scene is active and its visible components are awake and
    // enabled on return, while start still waits for the first frame.
    void load() {
        engine.scenes().register_scene({1, "Test", {[this](tp::Scene& s) { build(s); }}});
        engine.scenes().load_now(1);
    }
    tp::Scene& scene() { return *engine.scenes().active(); }
    void frames(int n, double dt = 0.01) {
        for (int i = 0; i < n; ++i) engine.step(dt);
    }
};

TEST(Lifecycle, first_frames_follow_the_documented_order_parents_first) {
    World w;
    w.build = [&](tp::Scene& s) {
        GameObject& parent = s.create_object("parent");
        parent.add_component<Probe>(w.journal, "p").record_fixed = true;
        parent.add_child("child").add_component<Probe>(w.journal, "c").record_fixed = true;
    };
    w.load();
    // Each component is awakened and enabled as a pair before the next one's turn. From the first
    // frame on the order is by phase instead: both starts, then both fixed updates, and so on.
    EXPECT_EQ(w.journal, (std::vector<std::string>{"p:awake", "p:enable", "c:awake", "c:enable"}));
    w.journal.clear();
    w.frames(1, 0.02);  // exactly one physics step
    EXPECT_EQ(w.journal, (std::vector<std::string>{"p:start", "c:start", "p:fixed", "c:fixed", "p:update",
                                                   "c:update", "p:late", "c:late"}));
}

TEST(Lifecycle, hidden_objects_get_no_frame_calls_and_wake_when_shown) {
    World w;
    GameObject* hidden = nullptr;
    w.build = [&](tp::Scene& s) {
        hidden = &s.create_object("hidden");
        // The probe is added while the object is still visible, yet nothing is journaled: during a
        // build, awake waits until the stage is through, so hiding the object here comes in time.
        hidden->add_component<Probe>(w.journal, "h");
        hidden->set_active(false);
    };
    w.load();
    w.frames(3);
    EXPECT_TRUE(w.journal.empty());
    // Showing the object awakens and enables it inside this very call; only start is left for the
    // next frame.
    hidden->set_active(true);
    EXPECT_EQ(w.journal, (std::vector<std::string>{"h:awake", "h:enable"}));
    w.journal.clear();
    w.frames(1);
    EXPECT_EQ(w.journal, (std::vector<std::string>{"h:start", "h:update", "h:late"}));
    w.journal.clear();
    hidden->set_active(false);
    // Hiding journals one disable at once, and the two frames after it add nothing.
    w.frames(2);
    EXPECT_EQ(w.journal, (std::vector<std::string>{"h:disable"}));
}

TEST(Lifecycle, hiding_a_parent_silences_its_children_until_shown_again) {
    World w;
    GameObject* parent = nullptr;
    w.build = [&](tp::Scene& s) {
        parent = &s.create_object("parent");
        parent->add_child("child").add_component<Probe>(w.journal, "c");
    };
    w.load();
    // This frame uses up the child's start. After the parent is shown again the journal has an
    // enable but no second awake or start, since those come once in a component's life.
    w.frames(1);
    w.journal.clear();
    parent->set_active(false);
    // Hiding the parent leaves the child's own flag set and changes only its state in the
    // hierarchy, which is how the child comes back without being shown itself.
    EXPECT_FALSE(parent->child(0)->active_in_hierarchy());
    EXPECT_TRUE(parent->child(0)->active_self());
    w.frames(1);
    parent->set_active(true);
    w.frames(1);
    EXPECT_EQ(w.journal, (std::vector<std::string>{"c:disable", "c:enable", "c:update", "c:late"}));
}

TEST(Lifecycle, destroy_waits_for_the_end_of_the_frame) {
    World w;
    struct Killer : tp::Component {
        GameObject* victim = nullptr;
        void update() override {
            // The killer is created first and so updates before the victim. Were they created the
            // other way round, the victim would still get its update in this frame.
            if (victim) victim->destroy();
            victim = nullptr;
        }
    };
    Killer* killer = nullptr;
    w.build = [&](tp::Scene& s) {
        killer = &s.create_object("killer").add_component<Killer>();
        s.create_object("victim").add_component<Probe>(w.journal, "v");
    };
    w.load();
    w.frames(1);
    w.journal.clear();
    killer->victim = w.scene().find("victim");
    w.frames(1);
    // Marked during the killer's update, the victim gets no more frame calls but lives to the frame's end.
    EXPECT_EQ(w.journal, (std::vector<std::string>{"v:disable", "v:destroy"}));
    EXPECT_EQ(w.scene().find("victim"), nullptr);
}

// What one frame destroys goes in creation order, a destroy from an on_destroy included, and takes
// exactly that out of the tree: the rest, beside it and above it, stays.
TEST(Lifecycle, what_a_frame_destroys_goes_in_creation_order_and_only_that) {
    World w;
    // Destroys another object from inside its own destruction, so the set to be destroyed grows
    // while the engine is working through it. It writes nothing to the journal, which is why the
    // chain is missing from the expected lists.
    struct Chain : tp::Component {
        GameObject* next = nullptr;
        void on_destroy() override {
            if (next) next->destroy();
        }
    };
    w.build = [&](tp::Scene& s) {
        s.create_object("early").add_component<Probe>(w.journal, "e");
        GameObject& chain = s.create_object("chain");
        chain.add_component<Chain>();
        GameObject& keep = s.create_object("keep");
        keep.add_component<Probe>(w.journal, "k");
        keep.add_child("gone").add_component<Probe>(w.journal, "g");
        keep.add_child("stays").add_component<Probe>(w.journal, "s");
        s.create_object("late").add_component<Probe>(w.journal, "l");
    };
    w.load();
    w.frames(1);
    tp::Scene& s = w.scene();
    const size_t before = s.component_count();
    // The link is made only after the first frame. The late object is marked during the frame's
    // final destruction, so it still gets its update and late update, whereas the one marked
    // before the frame gets neither.
    s.find("chain")->get_component<Chain>()->next = s.find("late");
    s.find("gone")->destroy();  // destroyed first, but created after the chain
    s.find("chain")->destroy();
    w.journal.clear();
    w.frames(1);
    EXPECT_EQ(w.journal, (std::vector<std::string>{"e:update", "k:update", "s:update", "l:update", "e:late",
                                                   "k:late", "s:late", "l:late", "g:disable", "g:destroy",
                                                   "l:disable", "l:destroy"}));
    // Three components go: the chain's own, and the probes of the gone and the late object. Three
    // of the six remain.
    EXPECT_EQ(s.component_count(), before - 3);
    for (const char* name : {"chain", "gone", "late"}) EXPECT_EQ(s.find(name), nullptr) << name;
    for (const char* name : {"early", "keep", "stays"}) EXPECT_NE(s.find(name), nullptr) << name;
    EXPECT_EQ(s.find("keep")->children().size(), 1u);
    w.journal.clear();
    w.frames(1);
    EXPECT_EQ(w.journal,
              (std::vector<std::string>{"e:update", "k:update", "s:update", "e:late", "k:late", "s:late"}));
}

TEST(Lifecycle, components_added_during_a_frame_start_in_the_next_one) {
    World w;
    struct Spawner : tp::Component {
        std::vector<std::string>* journal;
        bool done = false;
        void update() override {
            // Without this guard each frame would add another probe, and the second frame's
            // journal would hold a second awake and enable.
            if (done) return;
            done = true;
            game_object().add_component<Probe>(*journal, "n");
        }
    };
    w.build = [&](tp::Scene& s) { s.create_object("spawner").add_component<Spawner>().journal = &w.journal; };
    w.load();
    w.frames(1);
    // Added in the middle of an update, the probe is awakened and enabled at once but gets neither
    // start nor late update in that frame, so it never sees part of a frame before its start.
    EXPECT_EQ(w.journal, (std::vector<std::string>{"n:awake", "n:enable"}));
    w.journal.clear();
    w.frames(1);
    EXPECT_EQ(w.journal, (std::vector<std::string>{"n:start", "n:update", "n:late"}));
}

TEST(Lifecycle, objects_that_survive_loads_keep_running_and_the_rest_is_destroyed) {
    World w;
    w.build = [&](tp::Scene& s) {
        s.create_object("keeper").add_component<Probe>(w.journal, "k");
        s.create_object("local").add_component<Probe>(w.journal, "l");
    };
    w.load();
    w.scene().find("keeper")->dont_destroy_on_load();
    w.engine.scenes().register_scene({2, "Next", {[](tp::Scene& s) { s.create_object("fresh"); }}});
    w.frames(1);
    w.journal.clear();
    // The request only takes effect in the next step, and at its end: both old probes still get a
    // full update and late update before the local one is destroyed.
    w.engine.scenes().load_scene(2);
    w.frames(1);
    EXPECT_EQ(w.engine.scenes().active()->name(), "Next");
    // The search goes through the scene manager, not the active scene, and so also reaches an
    // object kept across loads.
    EXPECT_NE(w.engine.scenes().find("keeper"), nullptr);
    EXPECT_EQ(w.engine.scenes().find("local"), nullptr);
    const std::vector<std::string> want{"k:update", "l:update", "k:late", "l:late", "l:disable", "l:destroy"};
    EXPECT_EQ(w.journal, want);
    w.journal.clear();
    w.frames(1);
    // The keeper passes through the load without a disable, enable or second start.
    EXPECT_EQ(w.journal, (std::vector<std::string>{"k:update", "k:late"}));
}

TEST(Lifecycle, pause_and_resume_reach_active_components) {
    World w;
    w.build = [&](tp::Scene& s) { s.create_object("a").add_component<Probe>(w.journal, "a"); };
    w.load();
    // No frame has run, so pause and resume come straight from the calls below and reach a
    // component that has not started yet.
    w.journal.clear();
    w.engine.set_application_paused(true);
    w.engine.set_application_paused(true);  // no second call for the same state
    w.engine.set_application_paused(false);
    EXPECT_EQ(w.journal, (std::vector<std::string>{"a:pause", "a:resume"}));
}

TEST(SceneLoading, background_load_builds_one_stage_a_frame_and_reports_progress) {
    Engine engine;
    int built = 0;
    tp::SceneDefinition big{3, "Big", {}};
    for (int i = 0; i < 4; ++i)
        big.stages.push_back([&built](tp::Scene& s) { s.create_object("o" + std::to_string(built++)); });
    engine.scenes().register_scene({0, "First", {[](tp::Scene& s) { s.create_object("first"); }}});
    engine.scenes().register_scene(std::move(big));
    engine.scenes().load_now(0);

    auto load = engine.scenes().load_scene_async(3);
    std::vector<float> progress;
    while (!load->is_done()) {
        engine.step(1.0 / 60);
        progress.push_back(load->progress());
        // Ends the loop if the load never finishes, so that a fault fails the test and does not
        // hang it.
        ASSERT_LT(progress.size(), 10u);
    }
    EXPECT_EQ(built, 4);
    // Four stages take four steps: the switch to the new scene happens in the step that builds the
    // last stage, not in one of its own.
    ASSERT_EQ(progress.size(), 4u);
    EXPECT_LT(progress[0], progress[1]);
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_EQ(engine.scenes().active()->name(), "Big");
    EXPECT_EQ(engine.scenes().find("first"), nullptr);
}

TEST(SceneLoading, the_host_sees_the_loading_scene_after_each_stage_but_the_last_and_changes_no_timing) {
    // Runs the same load with and without the callback; three steps both times show that listening
    // costs no extra frame.
    for (const bool host : {true, false}) {
        SCOPED_TRACE(host ? "with a host" : "without");
        Engine engine;
        engine.scenes().register_scene({0, "First", {[](tp::Scene& s) { s.create_object("first"); }}});
        tp::SceneDefinition big{3, "Big", {}};
        for (const char* name : {"a", "b", "c"})
            big.stages.push_back([name](tp::Scene& s) { s.create_object(name); });
        engine.scenes().register_scene(std::move(big));
        engine.scenes().load_now(0);
        // What the host saw of the coming scene each time: the objects built so far.
        std::vector<std::string> seen;
        if (host)
            engine.prepare_scene = [&](tp::Scene& coming) {
                // While the host looks at the coming scene, the old one is still the active one.
                EXPECT_EQ(engine.scenes().active()->name(), "First");
                seen.push_back(std::string(coming.find("a") ? "a" : "") + (coming.find("b") ? "b" : "") +
                               (coming.find("c") ? "c" : ""));
            };
        auto load = engine.scenes().load_scene_async(3);
        int frames = 0;
        while (!load->is_done()) {
            engine.step(1.0 / 60);
            ASSERT_LT(++frames, 10);
        }
        EXPECT_EQ(frames, 3);
        const std::vector<std::string> expected =
            host ? std::vector<std::string>{"a", "ab"} : std::vector<std::string>{};
        // The callback comes after the first and second stage, with one and then two objects
        // built. After the third the scene goes active in the same step, so the host never sees
        // all three here.
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(engine.scenes().active()->name(), "Big");
    }
}

TEST(TransformTest, euler_angles_round_trip_and_children_follow_their_parent) {
    Engine engine;
    engine.scenes().register_scene(
        {0, "T", {[](tp::Scene& s) { s.create_object("root").add_child("kid"); }}});
    engine.scenes().load_now(0);
    GameObject& root = *engine.scenes().find("root");
    GameObject& kid = *engine.scenes().find("kid");
    root.transform().set_euler_angles({10, 90, 0});
    glm::vec3 e = root.transform().euler_angles();
    EXPECT_NEAR(e.x, 10, 1e-3);
    EXPECT_NEAR(e.y, 90, 1e-3);
    kid.transform().local_position = {0, 0, 1};
    root.transform().local_position = {5, 0, 0};
    // Pitch goes back to zero, so yaw alone turns the child's offset: its (0, 0, 1) becomes (1, 0,
    // 0), and the parent's x of 5 makes 6. No frame is stepped, so the position has to follow from
    // the values just set.
    root.transform().set_euler_angles({0, 90, 0});
    const glm::vec3 p = kid.transform().position();
    EXPECT_NEAR(p.x, 6, 1e-4);  // +Z turned by 90 degrees of yaw points along +X
    EXPECT_NEAR(p.z, 0, 1e-4);
}

}  // namespace
