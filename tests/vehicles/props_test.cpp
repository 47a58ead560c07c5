/*
 * Checks the small scene components: moving water, turbine exhausts, the green button, the
 * surviving singleton, the quality choice and the FPS read-out. Most tests build a one-scene
 * PropsWorld, set the component's fields inside the builder and then step frames of a known
 * length, so expected values can be worked out from the elapsed time. The boost lamp is tested in
 * the real gameplay scene, since it depends on which car is driven. Some tests carry state across
 * scenes or worlds, by a persistent object or by a shared preference store.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PropsFixture.h"
#include "game/PersistentKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/render/Quality.h"
#include "platform/render/Rendering.h"
#include "platform/ui/Widgets.h"
#include "support/GameplayFixture.h"
#include "vehicles/FPSCounter.h"
#include "vehicles/MovingWaterSingleton.h"
#include "vehicles/MyHalvoSingleton.h"
#include "vehicles/QualityAdjustment.h"
#include "vehicles/green.h"
#include "vehicles/turbines.h"

namespace {

using game::MovingWaterSingleton;

// The shared switch is the world's own: every water test starts with it on.
struct Water : ::testing::Test {};

TEST_F(Water, default_waves_at_time_zero_give_offset_0_and_minus_0_01) {
    PropsWorld w;
    tp::MeshRenderer* surface = nullptr;
    w.load([&](tp::Scene& s) {
        auto& o = s.create_object("Water");
        surface = &o.add_component<tp::MeshRenderer>();
        o.add_component<MovingWaterSingleton>().m_SelfMaterial = &surface->material;
    });
    // A step of length 0 runs the component without moving game time. At time 0 both sines are 0
    // and both cosines 1, so x is 0 and y is the bare difference of the two cosine amplitudes.
    w.engine.step(0.0);
    EXPECT_NEAR(surface->material.texture_offset.x, 0.0f, 1e-6f);
    EXPECT_NEAR(surface->material.texture_offset.y, 0.06f - 0.07f, 1e-6f);
}

TEST_F(Water, offset_follows_both_waves_of_game_time_and_alpha_breathes_on_the_cached_colour) {
    PropsWorld w;
    tp::MeshRenderer* surface = nullptr;
    MovingWaterSingleton* water = nullptr;
    w.load([&](tp::Scene& s) {
        auto& o = s.create_object("Water");
        surface = &o.add_component<tp::MeshRenderer>();
        surface->material.color = {0.1f, 0.4f, 0.8f, 1.0f};
        water = &o.add_component<MovingWaterSingleton>();
        water->m_SelfMaterial = &surface->material;
        water->m_ChangeTransparency = true;
    });
    w.frames(150, 0.02);  // 3 s of game time
    // Read from the engine, not assumed to be 3, so rounding in the summed frame times cannot
    // shift the expected waves. At t = 3 the offset is about (-0.022, -0.013) and the alpha about
    // 0.610.
    const double t = w.engine.time().time;
    const double x = std::sin(t * 0.2) * 0.07 + std::sin(t * 0.22) * -0.1;
    const double y = std::cos(t * 0.28) * 0.06 + std::cos(t * 0.24) * -0.07;
    EXPECT_NEAR(surface->material.texture_offset.x, x, 1e-5);
    EXPECT_NEAR(surface->material.texture_offset.y, y, 1e-5);
    EXPECT_NEAR(surface->material.color.a, std::sin(t) * 0.074 + 0.6, 1e-5);
    EXPECT_FLOAT_EQ(surface->material.color.b, 0.8f);  // only the alpha moves

    // Held game time holds the water.
    const auto held = surface->material.texture_offset;
    // With time stopped the same formulas give the same result, so the comparison can be exact.
    w.engine.time().time_scale = 0.0f;
    w.frames(30);
    EXPECT_EQ(surface->material.texture_offset, held);
}

TEST_F(Water, a_surface_without_material_logs_and_stops_every_surface) {
    // Created before the world so that messages logged while the scene loads are captured too.
    tp::LogCapture log;
    PropsWorld w;
    tp::MeshRenderer* good = nullptr;
    w.load([&](tp::Scene& s) {
        auto& a = s.create_object("GoodWater");
        good = &a.add_component<tp::MeshRenderer>();
        a.add_component<MovingWaterSingleton>().m_SelfMaterial = &good->material;
        // One surface without a material clears the playing flag that the engine's water surfaces
        // share. The good surface's offset is still exactly 0 after 60 frames, so it never got to
        // move.
        s.create_object("BrokenWater").add_component<MovingWaterSingleton>();
    });
    w.frames(60);
    EXPECT_TRUE(log.contains("MovingWaterSingleton: Error, please supply a material"));
    EXPECT_FALSE(w.engine.run_state<MovingWaterSingleton::WaterPlaying>().playing);
    EXPECT_EQ(good->material.texture_offset, glm::vec2(0.0f));
}

struct TurbineRig {
    PropsWorld w;
    game::turbines* t = nullptr;
    tp::ParticleSystem* right = nullptr;
    tp::AudioSource* sound = nullptr;

    // Builds a plane with a right exhaust and, on request, a left one; without it t->l stays as
    // the component leaves it, and the tests check it before use.
    explicit TurbineRig(bool with_left) {
        w.load([&](tp::Scene& s) {
            auto& plane = s.create_object("Plane");
            auto& r = plane.add_child("RightExhaust");
            right = &r.add_component<tp::ParticleSystem>();
            // The exhausts start hidden, so that finding them active later proves starto()
            // switched them on.
            r.set_active(false);
            sound = &plane.add_component<tp::AudioSource>();
            t = &plane.add_component<game::turbines>();
            t->r = right;
            t->audi = sound;
            // The fade moves by speed times the frame time, here 2/60 a frame, so a full fade
            // takes about 30 frames. nitro is how far the volume lies below the alpha.
            t->speed = 2.0f;
            t->nitro = 0.3f;
            t->tcol = {1.0f, 0.5f, 0.1f, 0.0f};
            if (with_left) {
                auto& l = plane.add_child("LeftExhaust");
                t->l = &l.add_component<tp::ParticleSystem>();
                l.set_active(false);
            }
        });
    }
};

TEST(Turbines, switched_on_at_speed_2_reaches_full_alpha_in_half_a_second_with_sound_nitro_lower) {
    for (bool with_left : {false, true}) {
        SCOPED_TRACE(with_left ? "both exhausts" : "right exhaust only");
        TurbineRig rig(with_left);
        rig.t->starto();
        EXPECT_TRUE(rig.right->game_object().active_self());
        if (rig.t->l) {
            EXPECT_TRUE(rig.t->l->game_object().active_self());
        }
        // 15 frames at 2/60 give an alpha of 0.5, and the volume follows at 0.5 - 0.3 = 0.2.
        rig.w.frames(15);  // a quarter second: half way
        EXPECT_NEAR(rig.t->col, 0.5f, 0.02f);
        EXPECT_NEAR(rig.t->tcol.a, rig.t->col, 1e-6f);
        EXPECT_NEAR(rig.sound->volume, rig.t->col - 0.3f, 1e-6f);
        rig.w.frames(15);
        // Slightly under 1 is accepted, as 30 float additions of 1/30 need not reach it exactly.
        EXPECT_GE(rig.t->col, 0.99f);
        // The particles get the alpha one frame late.
        const float last_alpha = rig.t->tcol.a;
        rig.w.frames(1);
        EXPECT_FLOAT_EQ(rig.right->start_color.a, last_alpha);
        if (rig.t->l) {
            EXPECT_FLOAT_EQ(rig.t->l->start_color.a, last_alpha);
        }
        // Once past 1 it stops rising.
        const float full = rig.t->col;
        rig.w.frames(30);
        EXPECT_FLOAT_EQ(rig.t->col, full);
    }
}

TEST(Turbines, switched_off_fades_out_without_hiding_and_the_volume_goes_below_zero_as_silence) {
    TurbineRig rig(true);
    rig.t->starto();
    rig.w.frames(40);
    // The same call switches off what it switched on. The 40 frames before it are more than a full
    // fade, so the fall starts from the top.
    rig.t->starto();
    EXPECT_FALSE(rig.t->fire);
    rig.w.frames(40);
    EXPECT_LE(rig.t->col, 0.0f);
    // One frame moves the fade by about 0.033, so the overshoot below 0 stays within 0.05. The
    // volume, 0.3 lower, ends near -0.3.
    EXPECT_GT(rig.t->col, -0.05f);  // stops just past 0
    EXPECT_LT(rig.sound->volume, 0.0f);
    EXPECT_TRUE(rig.right->game_object().active_self());
}

TEST(Green, changecolor_turns_any_colour_green_and_green_white) {
    PropsWorld w;
    tp::Image* image = nullptr;
    game::green* g = nullptr;
    w.load([&](tp::Scene& s) {
        auto& o = s.create_object("SirenButton");
        image = &o.add_component<tp::Image>();
        g = &o.add_component<game::green>();
    });
    // The third start colour is green at half alpha. It does not count as green, so the first call
    // makes it opaque green and does not turn it white.
    for (tp::Color start : {tp::Color{0.2f, 0.3f, 0.4f, 1}, tp::Color::white(), tp::Color{0, 1, 0, 0.5f}}) {
        image->color = start;
        g->changecolor();
        EXPECT_EQ(image->color, tp::Color::green());
        g->changecolor();
        EXPECT_EQ(image->color, tp::Color::white());
    }
}

// The gameplay HUD's boost lamp: green while the driven car's boost is on, white while it is off.
class BoostLamp : public game::test::GameplayFixture {
public:
    // Looks the lamp up on each call and returns the colour by value, so a result is a snapshot
    // that later frames do not change.
    tp::Color lamp() { return object("BoostLamp").get_component<tp::Image>()->color; }
};

TEST_F(BoostLamp, follows_the_boost_of_the_car_now_driven) {
    open_and_drive([](tp::PrefsStore& p) {
        p.set_int(game::keys::kTutorial, 1);
        p.set_int(game::keys::kCash, 600);  // car 1 unlocked
    });
    EXPECT_EQ(lamp(), tp::Color::white());
    // Ends with the boost on, which the last check needs: coming back to the first car has to show
    // green again after the second car showed white.
    for (bool on : {true, false, true}) {
        press("Booster");
        ASSERT_EQ(switcher().Boost->active_self(), on);
        EXPECT_EQ(lamp(), on ? tp::Color::green() : tp::Color::white());
    }
    drive_car(1);
    EXPECT_EQ(lamp(), tp::Color::white()) << "the new car's boost is off";
    drive_car(0);
    EXPECT_EQ(lamp(), tp::Color::green()) << "the first car kept its boost on";
}

TEST(MyHalvoSingleton, the_first_survives_scene_loads_and_later_copies_remove_themselves) {
    {
        PropsWorld w;
        // Both scenes use the same builder, so the second scene creates a copy of its own, which
        // gives the surviving object something to compete with.
        auto build = [](tp::Scene& s) { s.create_object("Halvo").add_component<game::MyHalvoSingleton>(); };
        w.load(build, 1);
        game::MyHalvoSingleton* first = game::MyHalvoSingleton::of(w.engine);
        ASSERT_NE(first, nullptr);
        w.engine.scenes().register_scene({2, "Next", {build}});
        w.engine.scenes().load_scene(2);
        // load_scene() does not switch at once as load_now() does, so frames have to run before
        // the new scene is active and the extra copy is gone.
        w.frames(2);
        EXPECT_EQ(w.scene().build_index(), 2);
        EXPECT_EQ(game::MyHalvoSingleton::of(w.engine), first);
        // The active scene holds no copy: its own has removed itself, and the first lives in the
        // persistent scene, as the next check shows.
        EXPECT_EQ(w.scene().find("Halvo"), nullptr);
        EXPECT_EQ(&first->game_object().scene(), &w.engine.scenes().persistent());
        first->game_object().destroy();
        w.frames(1);
        EXPECT_EQ(game::MyHalvoSingleton::of(w.engine), nullptr);  // cleared with its object
    }
}

// Memory and limits are in MB, and level is the expected result. The table below fills the fields
// by position, so their order matters.
struct QualityCase {
    int memory, low, medium, high, level;
};

// Limits are tried from low to high and each includes its own value: up to low gives 1, up to
// medium 2, up to high 3, and anything above 4. With all limits at 0, 512 MB already exceeds every
// one and gets level 4.
TEST(QualityAdjustment, first_launch_picks_the_level_by_memory_against_the_three_limits) {
    const QualityCase cases[] = {
        {1024, 1024, 2048, 4096, 1},  // equal to the low limit
        {1025, 1024, 2048, 4096, 2},  // one more
        {1025, 1024, 1024, 4096, 3},  // medium does not allow it
        {4096, 1024, 2048, 4096, 3}, {4097, 1024, 2048, 4096, 4},
        {512, 0, 0, 0, 4},  // limits left at 0: every device
        {64000, 0, 0, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.memory) + " MB");
        PropsWorld w;
        w.device.system_memory_mb = c.memory;
        w.load([&](tp::Scene& s) {
            auto& q = s.create_object("Quality").add_component<game::QualityAdjustment>();
            q.lowQualityValue = c.low;
            q.mediumQualityValue = c.medium;
            q.highQualityValue = c.high;
        });
        w.frames(1);
        EXPECT_EQ(tp::quality_level(w.engine), c.level);
        // This entry marks the first launch as done and is what keeps later launches from choosing
        // again.
        EXPECT_EQ(w.prefs->get_int("Start", 0), 1);
    }
}

TEST(QualityAdjustment, a_later_launch_chooses_nothing_and_the_level_chosen_first_still_holds) {
    // The store lives outside the loop, so it outlasts both worlds as saved preferences outlast a
    // run of the game.
    auto prefs = tp::PrefsStore::in_memory();
    for (int launch = 0; launch < 2; ++launch) {
        PropsWorld w;
        // Replaces the world's own store, and has to come before load() so that the component
        // meets the shared one.
        w.engine.services().prefs = prefs.get();
        // The second launch reports 64000 MB, which would give level 4 if it chose again. Level 1
        // in a new engine can therefore only come from what the first launch saved.
        w.device.system_memory_mb = launch == 0 ? 512 : 64000;
        w.load([](tp::Scene& s) {
            auto& q = s.create_object("Quality").add_component<game::QualityAdjustment>();
            q.lowQualityValue = 1024;
            q.mediumQualityValue = 2048;
            q.highQualityValue = 4096;
        });
        w.frames(1);
        EXPECT_EQ(tp::quality_level(w.engine), 1) << "launch " << launch;
    }
}

TEST(QualityLevels, lower_levels_draw_fewer_pixels_and_less_far_and_out_of_range_levels_clamp) {
    // Stops one short of the top level because each pass compares a level with the next.
    // Neighbours may share a resolution scale, but the draw distance has to grow at every step.
    for (int level = 1; level < tp::kQualityLevels; ++level) {
        const auto lo = tp::quality_settings(level), hi = tp::quality_settings(level + 1);
        EXPECT_LE(lo.resolution_scale, hi.resolution_scale);
        EXPECT_LT(lo.draw_distance, hi.draw_distance);
    }
    EXPECT_EQ(tp::quality_settings(0).level, 1);
    EXPECT_EQ(tp::quality_settings(9).level, 4);
}

TEST(FPSCounter, refresh_0_measures_every_frame_and_a_longer_refresh_holds_the_number) {
    PropsWorld w;
    tp::Text* text = nullptr;
    game::FPSCounter* fps = nullptr;
    w.load([&](tp::Scene& s) {
        auto& o = s.create_object("FPS");
        text = &o.add_component<tp::Text>();
        fps = &o.add_component<game::FPSCounter>();
        fps->m_Text = text;
    });
    // One frame of 0.02 s is 1 / 0.02 = 50 frames a second.
    w.frames(1, 0.02);
    EXPECT_EQ(text->text, "50 FPS");

    fps->refresh = 1.0f;
    fps->timer = 0.0f;
    fps->display = "FPS: {0}";
    // 30 frames of 0.025 s are 0.75 s, short of the one-second refresh. The text already uses the
    // new format but still carries the old number.
    w.frames(30, 0.025);  // the smoothed frame time moves towards 40 fps; no measurement yet
    EXPECT_EQ(text->text, "FPS: 50");
    // This brings the total to 1.25 s, past the refresh. The check asks only for a changed number,
    // since the smoothed value need not have reached 40 yet.
    w.frames(20, 0.025);
    EXPECT_NE(text->text, "FPS: 50");
}

}  // namespace
