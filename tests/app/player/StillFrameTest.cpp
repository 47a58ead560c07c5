// The player draws nothing while the picture would stay the same: the digest must change with
// every thing the renderers draw, stay put while nothing changes, and the gate must still draw
// through changes, input, particles and its heartbeat.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/GameApp.h"
#include "app/player/StillFrame.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Rendering.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/Widgets.h"
#include "support/ScratchDir.h"

namespace {

constexpr glm::ivec2 kScreen{1280, 720};

// Members are initialised in the order they are declared, so the engine has to come first and the
// canvas before the three widgets that the constructor hangs on it. The references let a test
// change one drawn thing directly.
struct Stage {
    tp::Engine engine;
    tp::Scene& scene = engine.scenes().persistent();
    tp::GameObject& car = scene.create_object("Car");
    tp::MeshRenderer& body = car.add_component<tp::MeshRenderer>();
    tp::LightFlare& flare = car.add_child("Flare").add_component<tp::LightFlare>();
    tp::ParticleSystem& exhaust = car.add_component<tp::ParticleSystem>();
    tp::GameObject& canvas = scene.create_object("Canvas");
    tp::Text& label;
    tp::Image& bar;
    tp::Button& button;

    Stage()
        : label(canvas.add_child("Label").add_component<tp::Text>()),
          bar(canvas.add_child("Bar").add_component<tp::Image>()),
          button(canvas.add_child("Go").add_component<tp::Button>()) {
        scene.create_object("Camera").add_component<tp::Camera>();
        body.mesh = tp::Mesh::box({1, 1, 1});
        // A system in play marks the picture as moving, so it is stopped here to give the tests a
        // still starting point.
        exhaust.stop();
        canvas.add_component<tp::Canvas>().stretch();
        label.at({0, 0}, {200, 40});
        label.text = "Fuel";
        bar.fill_method = tp::FillMethod::Horizontal;
        bar.at({0, 50}, {200, 20});
        button.at({0, 80}, {200, 60});
    }
    // The layout is made again on each call and for the same screen as the picture, so a changed
    // widget reaches the digest without the caller laying anything out.
    app::Picture picture(glm::ivec2 screen = kScreen, const tp::Button* pressed = nullptr) {
        const tp::UiFrame ui = tp::layout_ui(engine, glm::vec2(screen));
        return app::picture_of(engine, ui, nullptr, pressed, screen);
    }
};

TEST(StillFrame, the_digest_holds_while_nothing_changes_and_moves_with_everything_drawn) {
    // Each change takes the stage as an argument because every entry runs on a new one, so no
    // change can hide behind an earlier one. The steps are small on purpose: an object that moves
    // by 0.01 must already alter the digest.
    const std::vector<std::pair<const char*, std::function<void(Stage&)>>> changes = {
        {"an object moves", [](Stage& s) { s.car.transform().local_position.x += 0.01f; }},
        {"a child turns",
         [](Stage& s) {
             s.flare.game_object().transform().set_local_euler_angles({0, 1, 0});
         }},
        {"an object hides", [](Stage& s) { s.flare.game_object().set_active(false); }},
        {"a component is disabled", [](Stage& s) { s.body.set_enabled(false); }},
        {"a material's colour", [](Stage& s) { s.body.material.color.g = 0.5f; }},
        {"a texture scrolls", [](Stage& s) { s.body.material.texture_offset.y = 0.25f; }},
        {"a flare blinks", [](Stage& s) { s.flare.brightness = 0.0f; }},
        {"a text", [](Stage& s) { s.label.text = "Fuel!"; }},
        {"a bar fills", [](Stage& s) { s.bar.set_fill_amount(0.5f); }},
        {"a button greys out", [](Stage& s) { s.button.is_interactable = false; }},
        {"a widget moves",
         [](Stage& s) {
             s.button.at({10, 80}, {200, 60});
         }},
        {"a widget appears", [](Stage& s) { s.canvas.add_child("New").add_component<tp::Panel>(); }},
    };
    for (const auto& [what, change] : changes) {
        Stage s;
        s.engine.step(1.0 / 60.0);
        const uint64_t before = s.picture().digest;
        // Time passes here without a change and the digest has to stay the same. That makes the
        // difference found after `change` its own doing and not the effect of one more step.
        s.engine.step(1.0 / 60.0);
        EXPECT_EQ(s.picture().digest, before) << "nothing changed before " << what;
        change(s);
        s.engine.step(1.0 / 60.0);
        EXPECT_NE(s.picture().digest, before) << what;
    }
    Stage s;
    s.engine.step(1.0 / 60.0);
    const app::Picture still = s.picture();
    EXPECT_FALSE(still.moving);
    // The stage is left alone for these two checks. Only the arguments differ, so the screen size
    // and the pressed button must each enter the digest themselves.
    EXPECT_NE(s.picture({720, 1280}).digest, still.digest) << "the window turned";
    EXPECT_NE(s.picture(kScreen, &s.button).digest, still.digest) << "a finger on a button";
    // No step follows play(): the picture reports motion as soon as the system is in play, before
    // any particle has had a frame to move.
    s.exhaust.play();
    EXPECT_TRUE(s.picture().moving) << "particles in play move by themselves";
}

TEST(StillFrame, the_gate_draws_changes_input_motion_and_a_heartbeat_and_rests_otherwise) {
    struct Frame {
        double at;
        uint64_t digest;
        bool moving, forced, draws;
    };
    constexpr double kSettle = app::RedrawGate::kSettleSeconds, kBeat = app::RedrawGate::kHeartbeatSeconds;
    // A heartbeat no longer than the settling time would leave no room for a rest between draws,
    // and the resting rows below could not hold.
    static_assert(kBeat > kSettle);
    // Times are built from the gate's constants, so the table follows them when they change. The
    // change at kSettle + 0.2 settles until 2 * kSettle + 0.2, so the frame at 2 * kSettle + 0.3
    // rests. The last row comes 0.1 s after the heartbeat and rests too: a heartbeat draws its
    // frame without starting a new settling time, unlike a change.
    const Frame frames[] = {
        {0.0, 1, false, false, true},                        // the first frame
        {kSettle - 0.1, 1, false, false, true},              // settling after a change
        {kSettle + 0.1, 1, false, false, false},             // still: rests
        {kSettle + 0.2, 2, false, false, true},              // a change
        {kSettle + 0.3, 2, false, false, true},              // and its settling
        {2 * kSettle + 0.3, 2, false, false, false},         // still again
        {2 * kSettle + 0.4, 2, false, true, true},           // input
        {3 * kSettle + 0.5, 2, false, false, false},         // still
        {3 * kSettle + 0.6, 2, true, false, true},           // particles
        {4 * kSettle + 0.7, 2, false, false, false},         // still
        {4 * kSettle + 0.7 + kBeat, 2, false, false, true},  // the heartbeat, though still
        {4 * kSettle + 0.8 + kBeat, 2, false, false, false},
    };
    // One gate sees all the rows, since each answer depends on the frames before it. The rows must
    // stay in order of time.
    app::RedrawGate gate;
    for (const Frame& f : frames)
        EXPECT_EQ(gate.should_draw({f.digest, f.moving}, f.forced, f.at), f.draws) << "at " << f.at << " s";
}

// The first run's consent screen, untouched: once it has come up, its picture holds still, so the
// player rests on it.
TEST(StillFrame, the_untouched_consent_screen_is_still) {
    tp::test::ScratchDir dir;
    app::GameApp app(app::AppOptions{.data_dir = dir.path(), .in_memory_prefs = true});
    app.start();
    // The same running game is taken through both sizes, so the second pass also covers a window
    // that turns while the screen is up.
    for (const glm::ivec2 screen : {kScreen, glm::ivec2{720, 1280}}) {
        app.set_screen(screen);
        // Three seconds let the screen come up, or settle into its new size, before the reference
        // picture is taken.
        app.run_seconds(3.0);
        const tp::UiFrame ui = tp::layout_ui(app.engine(), glm::vec2(screen));
        const app::Picture first = app::picture_of(app.engine(), ui, nullptr, nullptr, screen);
        // Without this check the test would also pass on some other screen that happens to hold
        // still.
        tp::GameObject* consent = app.engine().scenes().find("Continue", /*active_only=*/true);
        ASSERT_NE(consent, nullptr) << "the consent screen is up";
        // Every frame steps the game and lays the widgets out again, so an animation or a drifting
        // layout would show within these 120 frames. The ASSERTs stop at the first frame that
        // differs and name it.
        for (int frame = 0; frame < 120; ++frame) {
            app.step();
            const app::Picture p = app::picture_of(
                app.engine(), tp::layout_ui(app.engine(), glm::vec2(screen)), nullptr, nullptr, screen);
            ASSERT_EQ(p.digest, first.digest) << "frame " << frame << " at " << screen.x << "x" << screen.y;
            ASSERT_FALSE(p.moving);
        }
    }
}

}  // namespace
