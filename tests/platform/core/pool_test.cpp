/*
 * Checks how components are stored, referred to and walked: handles that notice destruction,
 * lookups that remember their answer, pooled memory that is reused but never moved, and the lists
 * of components that get updates. The tests build small scenes, change them between or during
 * frames, and look at addresses, handle validity or the journal the actors write. Destruction has
 * two stages on which many checks rest: a destroy call invalidates handles at once, while the
 * memory is released by a later frame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/ComponentLookup.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/core/Scene.h"

namespace {

using tp::GameObject;
using tp::Handle;

// Carries a number to tell instances apart and overrides no callback.
struct Named : tp::Component {
    explicit Named(int v) : value(v) {}
    int value;
};

// Runs a hook in update and notes each update it gets.
struct Actor : tp::Component {
    Actor(std::vector<std::string>& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    void update() override {
        journal_.push_back(name_);
        if (hook) hook();
    }
    std::vector<std::string>& journal_;
    std::string name_;
    std::function<void()> hook;
};

// Has a start but no update, so it can be seen to start without ever joining the update walk.
struct Idle : tp::Component {
    void start() override { started = true; }
    bool started = false;
};

// The stage registered by load() captures this world's address and reads build when it runs, so a
// test may replace build later and load scene 1 again without registering it anew.
struct PoolWorld {
    std::vector<std::string> journal;
    std::function<void(tp::Scene&)> build;
    tp::Engine engine;
    void load() {
        engine.scenes().register_scene({1, "Test", {[this](tp::Scene& s) { build(s); }}});
        engine.scenes().load_now(1);
    }
    tp::Scene& scene() { return *engine.scenes().active(); }
    void frame() { engine.step(0.01); }
};

TEST(Handle, turns_invalid_on_destroy_and_stays_invalid_when_the_slot_is_reused) {
    PoolWorld w;
    GameObject* holder = nullptr;
    w.build = [&](tp::Scene& s) { holder = &s.create_object("holder"); };
    w.load();
    Named& first = holder->add_component<Named>(1);
    Handle<Named> h = &first;
    // A handle to a derived type converts to one of its base and keeps following the same
    // component, so it too must turn invalid on destroy.
    Handle<tp::Component> as_base = h;
    ASSERT_TRUE(h.valid());
    EXPECT_EQ(h->value, 1);
    EXPECT_TRUE(as_base.refers_to(&first));

    first.destroy();
    EXPECT_FALSE(h.valid()) << "invalid from the destroy call, before the memory goes";
    EXPECT_EQ(h.get(), nullptr);
    EXPECT_FALSE(Handle<Named>(&first).valid()) << "a handle taken from a dying component is empty";
    w.frame();

    Named& second = holder->add_component<Named>(2);
    // Compares addresses only; the first component no longer exists, and its value must not be
    // read through the old reference.
    EXPECT_EQ(static_cast<void*>(&second), static_cast<void*>(&first)) << "the pool reuses the slot";
    // The old handle's address now belongs to a live component of the same type, so validity
    // cannot rest on the address alone; the handle has to tell one occupant of a slot from the
    // next.
    EXPECT_FALSE(h.valid());
    EXPECT_FALSE(as_base.valid());
    EXPECT_TRUE(Handle<Named>(second).valid());
    EXPECT_FALSE(Handle<Named>(second) == h);
}

TEST(Handle, object_handles_die_with_their_object_its_parent_and_their_scene) {
    PoolWorld w;
    GameObject *parent = nullptr, *child = nullptr;
    w.build = [&](tp::Scene& s) {
        parent = &s.create_object("parent");
        child = &parent->add_child("child");
    };
    w.load();
    Handle<GameObject> hp = parent, hc = child;
    Handle<Named> hn = &child->add_component<Named>(3);
    parent->destroy();
    // No frame has run since the destroy call, so the mark reaches the parent, its child and the
    // child's component at once.
    EXPECT_FALSE(hp.valid());
    EXPECT_FALSE(hc.valid());
    EXPECT_FALSE(hn.valid());

    // Scene 1 is already registered, and its stage calls the current build, so swapping the
    // function is enough for the next load_now(1).
    w.build = [&](tp::Scene& s) { parent = &s.create_object("again"); };
    w.engine.scenes().register_scene({2, "Other", {[](tp::Scene&) {}}});
    w.engine.scenes().load_now(1);
    Handle<GameObject> in_scene = parent;
    ASSERT_TRUE(in_scene.valid());
    w.engine.scenes().load_now(2);
    EXPECT_FALSE(in_scene.valid()) << "unloading the scene frees its objects";
    EXPECT_FALSE(Handle<GameObject>().valid());
}

// A remembered lookup answers as get_component does at every point: after the found one dies, while
// there is none, once one is added, and for another object.
TEST(ComponentLookup, answers_as_get_component_through_destroys_additions_and_other_objects) {
    PoolWorld w;
    GameObject *a = nullptr, *b = nullptr;
    w.build = [&](tp::Scene& s) {
        a = &s.create_object("a");
        b = &s.create_object("b");
    };
    w.load();
    tp::ComponentLookup<Named> lookup;
    // The miss comes before a has any such component; remembering it as a lasting answer would
    // break the next check.
    EXPECT_EQ(lookup.on(*a), nullptr);
    Named& first = a->add_component<Named>(1);
    Named& second = a->add_component<Named>(2);
    EXPECT_EQ(lookup.on(*a), &first) << "one added after a miss is found";
    EXPECT_EQ(lookup.on(*a), &first);
    Named& other = b->add_component<Named>(3);
    EXPECT_EQ(lookup.on(*b), &other);
    // Going back to a after asking about b must not return the answer remembered for b.
    EXPECT_EQ(lookup.on(*a), &first);
    first.destroy();
    EXPECT_EQ(lookup.on(*a), &second) << "the next one, from the destroy call on";
    w.frame();
    Named& reused = a->add_component<Named>(4);  // may take the freed slot
    // If the new component took the first one's slot, the address first remembered for a is live
    // again, yet second was added earlier and is still the right answer.
    EXPECT_EQ(lookup.on(*a), &second);
    second.destroy();
    EXPECT_EQ(lookup.on(*a), &reused);
    EXPECT_EQ(lookup.on(*a), a->get_component<Named>());
}

TEST(Pool, addresses_stay_put_while_the_pool_grows) {
    PoolWorld w;
    GameObject* holder = nullptr;
    w.build = [&](tp::Scene& s) { holder = &s.create_object("holder"); };
    w.load();
    std::vector<Named*> made;
    // Pointers are kept while thousands more components are added, so a pool that moved its
    // contents to grow would leave the early ones dangling.
    for (int i = 0; i < 5000; ++i) made.push_back(&holder->add_component<Named>(i));
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(made[static_cast<size_t>(i)]->value, i);
    ASSERT_EQ(holder->components().size(), 5000u);
    // The object's component list keeps the order of adding, so the last index holds the last one
    // made.
    EXPECT_EQ(holder->components()[4999].get(), made[4999]);
}

// Changes made by a component during the update walk, against the order a walk over every
// component in creation order gives: a, b, c.
TEST(FrameLists, changes_during_a_walk_follow_creation_order) {
    // One change and the update order it should lead to. A null before is skipped, but during is
    // called without a check and must be set.
    struct Case {
        const char* name;
        std::function<void(Actor& a, Actor& b, Actor& c)> before;  // in the frame before
        std::function<void(Actor& a, Actor& b, Actor& c)> during;  // run by a's update
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"disabling a later one skips it",
         nullptr,
         [](Actor&, Actor& b, Actor&) { b.set_enabled(false); },
         {"a", "c"}},
        {"re-enabling a later one that was off calls it",
         [](Actor&, Actor& b, Actor&) { b.set_enabled(false); },
         [](Actor&, Actor& b, Actor&) { b.set_enabled(true); },
         {"a", "b", "c"}},
        {"showing a later hidden object calls it",
         [](Actor&, Actor&, Actor& c) { c.game_object().set_active(false); },
         [](Actor&, Actor&, Actor& c) { c.game_object().set_active(true); },
         {"a", "b", "c"}},
        {"destroying a later one skips it",
         nullptr,
         [](Actor&, Actor&, Actor& c) { c.destroy(); },
         {"a", "b"}},
        {"off and on again in the same walk still runs",
         nullptr,
         [](Actor&, Actor& b, Actor&) {
             // While a's update is still on the stack, b leaves the walk and joins it again; it
             // must run exactly once, neither lost nor doubled.
             b.set_enabled(false);
             b.set_enabled(true);
         },
         {"a", "b", "c"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PoolWorld w;
        Actor *a = nullptr, *b = nullptr, *c = nullptr;
        w.build = [&](tp::Scene& s) {
            a = &s.create_object("a").add_component<Actor>(w.journal, "a");
            b = &s.create_object("b").add_component<Actor>(w.journal, "b");
            c = &s.create_object("c").add_component<Actor>(w.journal, "c");
        };
        w.load();
        // The first frame gets the starts over with. The frame after the before step lets that
        // change settle, and the journal is then cleared so that it holds just the walk under
        // test.
        w.frame();
        if (k.before) k.before(*a, *b, *c);
        w.frame();
        w.journal.clear();
        // Set only now, so the two preparing frames run a's update without making the change.
        a->hook = [&] { k.during(*a, *b, *c); };
        w.frame();
        a->hook = nullptr;
        EXPECT_EQ(w.journal, k.expected);
    }
}

TEST(FrameLists, a_component_reenabled_by_a_later_one_waits_for_the_next_frame_and_keeps_its_place) {
    PoolWorld w;
    Actor *a = nullptr, *b = nullptr;
    w.build = [&](tp::Scene& s) {
        a = &s.create_object("a").add_component<Actor>(w.journal, "a");
        b = &s.create_object("b").add_component<Actor>(w.journal, "b");
    };
    w.load();
    w.frame();
    a->set_enabled(false);
    w.frame();
    w.journal.clear();
    b->hook = [&] { a->set_enabled(true); };
    w.frame();
    b->hook = nullptr;
    w.frame();
    // In the first recorded frame b enables a when a's place in the walk has passed, so only b is
    // noted. In the next frame a runs ahead of b again: it returns to its place by creation order,
    // not to the end.
    EXPECT_EQ(w.journal, (std::vector<std::string>{"b", "a", "b"}));
}

TEST(FrameLists, only_running_components_with_an_update_of_their_own_are_walked) {
    PoolWorld w;
    Actor* shown = nullptr;
    Idle* idle = nullptr;
    GameObject* hidden = nullptr;
    w.build = [&](tp::Scene& s) {
        shown = &s.create_object("shown").add_component<Actor>(w.journal, "shown");
        idle = &s.create_object("idle").add_component<Idle>();
        hidden = &s.create_object("hidden");
        hidden->add_component<Actor>(w.journal, "hidden");
        hidden->set_active(false);
    };
    w.load();
    EXPECT_EQ(w.scene().updating_count(), 0u) << "nothing runs before its start";
    w.frame();
    EXPECT_TRUE(idle->started);
    // Three components exist, but the idle one has no update and the hidden one has not started,
    // so one is left.
    EXPECT_EQ(w.scene().updating_count(), 1u);
    hidden->set_active(true);
    w.frame();  // starts
    EXPECT_EQ(w.scene().updating_count(), 2u);
    shown->set_enabled(false);
    hidden->destroy();
    w.frame();
    // The disabled component and the destroyed one have both left the list, which brings the count
    // from 2 to 0.
    EXPECT_EQ(w.scene().updating_count(), 0u);
}

}  // namespace
