// ControlsSwitcher on a small rig: one vehicle with every car and aeroplane part, in a scene of its
// own, whose speed a probe sets just before the switcher reads it each frame.
#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <optional>

#include "game/PersistentKeys.h"
#include "support/GameplayFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Animation.h"
#include "platform/vehicle/AeroplaneAudio.h"
#include "platform/vehicle/AeroplaneControlSurfaceAnimator.h"
#include "platform/vehicle/AeroplaneController.h"
#include "platform/vehicle/AeroplaneUserControl2Axis.h"
#include "platform/vehicle/CarAudio.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/CarUserControl.h"
#include "vehicles/ControlsSwitcher.h"

namespace game::test {
namespace {

// Holds the body's speed at `speed` along +Z, written before the switcher's update reads it.
class SpeedProbe : public tp::Component {
public:
    // Empty until a test calls at_speed(), and while it is empty the body's velocity is left
    // alone. Once set it holds for each later frame too, so steps(20) after at_speed(30) keeps the
    // vehicle at 30.
    std::optional<float> speed;
    void update() override {
        // Writes the whole velocity, so sideways and vertical motion go back to 0 each frame. On a
        // rig built without a body it does nothing.
        if (auto* rb = game_object().get_component<tp::Rigidbody>(); rb && speed) rb->set_velocity({0, 0, *speed});
    }
};

// The defaults give a complete car. A test names just the parts it changes, and designated
// initialisers have to keep the order of declaration here.
struct RigOptions {
    bool body = true;
    bool wheel_list = true;
    Control start = Control::Car;
};

// Each test calls build() itself rather than SetUp(), so that it can pick the options and start a
// LogCapture before the first frame. The raw pointers are null until then and point into the scene
// that engine_ holds.
class SwitcherRig : public ::testing::Test {
public:
    // Registers a one-scene game, loads it and runs one frame, so the switcher has already applied
    // its start mode when this returns. The builder keeps its own copy of the options, as the
    // engine stores it beyond this statement.
    void build(RigOptions o = {}) {
        engine_ = std::make_unique<tp::Engine>();
        engine_->scenes().register_scene({7, "Rig", {[this, o](tp::Scene& s) { make_vehicle(s, o); }}});
        engine_->scenes().load_now(7);
        step();
    }
    void make_vehicle(tp::Scene& s, const RigOptions& o) {
        tp::GameObject& v = s.create_object("Vehicle");
        vehicle_ = &v;
        // The probe goes on before the switcher so that a new speed is written before it is read
        // in the same frame. The other way round, at_speed() would need a second step to show its
        // effect.
        probe_ = &v.add_component<SpeedProbe>();
        if (o.body) {
            auto& rb = v.add_component<tp::Rigidbody>();
            // There is no floor in this scene, so with gravity on the body would gain a falling
            // speed of its own.
            rb.set_use_gravity(false);
            v.add_component<tp::BoxCollider>().size = {2, 1, 4};
        }
        tp::GameObject& wheel = v.add_child("Wheel");
        wheel_ = &wheel.add_component<tp::WheelCollider>();
        // A child at the vehicle's own position, so the car's audio finds its listener at no
        // distance and keeps its sounds running.
        tp::GameObject& listener = v.add_child("Listener");
        car_ = &v.add_component<tp::CarController>();
        car_input_ = &v.add_component<tp::CarUserControl>();
        car_audio_ = &v.add_component<tp::CarAudio>();
        car_audio_->camera = &listener;
        for (auto* c : {&car_audio_->low_accel_clip, &car_audio_->high_accel_clip, &car_audio_->low_decel_clip,
                        &car_audio_->high_decel_clip})
            *c = tp::clips::engine("engine");
        plane_ = &v.add_component<tp::AeroplaneController>();
        plane_input_ = &v.add_component<tp::AeroplaneUserControl2Axis>();
        plane_audio_ = &v.add_component<tp::AeroplaneAudio>();
        plane_audio_->engine_sound = tp::clips::engine("prop");
        plane_audio_->wind_sound = tp::clips::wind("wind");
        surfaces_ = &v.add_component<tp::AeroplaneControlSurfaceAnimator>();
        anim_ = &v.add_component<tp::Animation>();
        // The names matter: the tests tell unfolding from folding by the clip that Fly() leaves
        // current.
        anim_->add_clip({"WingsOn", 0.5f, nullptr});
        anim_->add_clip({"WingsOff", 0.5f, nullptr});
        sw_ = &v.add_component<ControlsSwitcher>();
        // One filled slot is enough to see the wheel settings applied. The other branch removes
        // the list itself, which is not the same as a list with empty slots.
        if (o.wheel_list)
            (*sw_->wheelColliders)[0] = wheel_;
        else
            sw_->wheelColliders.reset();
        // The car and aeroplane sets differ in every field, here and in the wheel settings below,
        // so a value read back tells which set was applied last.
        sw_->carRigidbodySettings = {.mass = 1200, .drag = 0.1f, .angularDrag = 1.0f};
        sw_->aeroplaneRigidbodySettings = {.mass = 900, .drag = 0.0f, .angularDrag = 2.0f};
        sw_->carWheelSetting = {.mass = 20, .suspensionDistance = 0.3f, .forceApplyDistance = 0.1f,
                                .spring = 40000, .damper = 5000, .targetPos = 0.5f};
        sw_->aeroplaneWheelSetting = {.mass = 10, .suspensionDistance = 0.1f, .forceApplyDistance = 0.05f,
                                      .spring = 20000, .damper = 3000, .targetPos = 0.8f};
        // Has to be in place before build() runs its first frame, because the start-up switch goes
        // by it.
        sw_->currentControl = o.start;
        sw_->anim = anim_;
        // These three carry a tag and no collider. Tests hand them to on_trigger_enter() and
        // on_trigger_exit() directly, so no physics contact takes part.
        ground_ = &s.create_object("Street");
        ground_->tag = "Ground";
        coin_ = &s.create_object("Coin");
        coin_->tag = "Coin";
        water_ = &s.create_object("Water");
        water_->tag = "Respawn";
    }

    void step() { engine_->step(1.0 / 60.0); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    // Sets the speed and runs exactly one frame, so a check right after it sees what the switcher
    // did in the first frame at that speed.
    void at_speed(float v) {
        probe_->speed = v;
        step();
    }
    bool flying() const { return sw_->currentControl == Control::Aeroplane; }
    // Looked up on each call; null when the rig was built with body = false.
    tp::Rigidbody* body() const { return vehicle_->get_component<tp::Rigidbody>(); }

    std::unique_ptr<tp::Engine> engine_;
    tp::GameObject* vehicle_ = nullptr;
    SpeedProbe* probe_ = nullptr;
    tp::WheelCollider* wheel_ = nullptr;
    tp::CarController* car_ = nullptr;
    tp::CarUserControl* car_input_ = nullptr;
    tp::CarAudio* car_audio_ = nullptr;
    tp::AeroplaneController* plane_ = nullptr;
    tp::AeroplaneUserControl2Axis* plane_input_ = nullptr;
    tp::AeroplaneAudio* plane_audio_ = nullptr;
    tp::AeroplaneControlSurfaceAnimator* surfaces_ = nullptr;
    tp::Animation* anim_ = nullptr;
    ControlsSwitcher* sw_ = nullptr;
    tp::GameObject* ground_ = nullptr;
    tp::GameObject* coin_ = nullptr;
    tp::GameObject* water_ = nullptr;
};

struct SpeedCase {
    float speed;
    bool takes_off;
};
// GoogleTest finds this by argument lookup and prints the speed in a failing case's name instead
// of the raw bytes of the struct.
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.speed << " units/s"; }
class TakeOffSpeed : public SwitcherRig, public ::testing::WithParamInterface<SpeedCase> {};

// Sets IsFly directly instead of calling Fly(), so speed is the one thing that varies. The limit
// is strict: 25.0 stays a car and 25.01 takes off.
TEST_P(TakeOffSpeed, wings_out_take_off_only_faster_than_25) {
    build();
    sw_->IsFly = true;
    at_speed(GetParam().speed);
    EXPECT_EQ(flying(), GetParam().takes_off) << "speed " << GetParam().speed;
}

INSTANTIATE_TEST_SUITE_P(Speeds, TakeOffSpeed,
                         ::testing::Values(SpeedCase{0, false}, SpeedCase{24.9f, false}, SpeedCase{25.0f, false},
                                           SpeedCase{25.01f, true}, SpeedCase{60, true}));

TEST_F(SwitcherRig, fly_at_a_standstill_unfolds_the_wings_and_takes_off_in_the_first_fast_frame_once) {
    // Created before build(), since the start-up line is written during the frame that build()
    // runs.
    tp::LogCapture log;
    build();
    EXPECT_EQ(log.count("Aeroplane Changing To Car!"), 1);  // start-up in car mode
    at_speed(0);
    sw_->Fly();
    EXPECT_TRUE(sw_->IsFly);
    EXPECT_EQ(anim_->current_clip(), "WingsOn");
    // Ten frames at speed 0 with the wings out: asking to fly is remembered but does not switch by
    // itself.
    steps(10);
    EXPECT_FALSE(flying());
    at_speed(30);
    EXPECT_TRUE(flying());
    // The conditions for flying stay true for these twenty frames, so a switch without a latch
    // would log its line again in each of them.
    steps(20);
    EXPECT_EQ(log.count("Car Changing To Aeroplane!"), 1) << "the latch runs a switch once per change";
    EXPECT_TRUE(sw_->AlreadySwitchedToPlane);
    EXPECT_FALSE(sw_->AlreadySwitchedToCar);
}

TEST_F(SwitcherRig, a_slow_aeroplane_stays_in_the_air_until_it_touches_a_ground_trigger) {
    build();
    sw_->IsFly = true;
    at_speed(40);
    ASSERT_TRUE(flying());
    // Six frames at 10 in all, one here and five below, well under take-off speed. Slowness alone
    // must not end the flight.
    at_speed(10);
    steps(5);
    EXPECT_TRUE(flying()) << "slow but not on ground";
    sw_->on_trigger_enter(*water_);
    sw_->on_trigger_enter(*coin_);
    step();
    EXPECT_TRUE(flying()) << "coins and water are not ground";
    // The speed is still 10, so once the ground has ended the flight nothing lifts the vehicle off
    // again in the same frame.
    sw_->on_trigger_enter(*ground_);
    step();
    EXPECT_FALSE(flying());
    EXPECT_TRUE(sw_->IsFly) << "the wings stay out: faster than 25 it takes off again";
    // No second Fly() is needed, because landing left IsFly set.
    at_speed(30);
    EXPECT_TRUE(flying());
}

// OnGround is a flag and not a count: two entries are undone by one exit, and the exit does not
// look at the tag. The coin used here was never even entered.
TEST_F(SwitcherRig, leaving_any_trigger_clears_on_ground_even_inside_another) {
    build();
    sw_->on_trigger_enter(*ground_);
    sw_->on_trigger_enter(*ground_);
    EXPECT_TRUE(sw_->OnGround);
    sw_->on_trigger_exit(*coin_);
    EXPECT_FALSE(sw_->OnGround);
}

TEST_F(SwitcherRig, fly_again_in_the_air_folds_the_wings_and_turns_it_into_a_car_whatever_its_speed) {
    build();
    sw_->Fly();
    at_speed(60);
    ASSERT_TRUE(flying());
    // No ground trigger has been touched and 60 is far above 25, so the cleared wish to fly is the
    // only thing that can end the flight.
    sw_->Fly();
    EXPECT_EQ(anim_->current_clip(), "WingsOff");
    at_speed(60);
    EXPECT_FALSE(flying());
}

// The key is queued first and at_speed() then runs a single frame, so both the change of IsFly and
// the switch it leads to must happen within that frame.
TEST_F(SwitcherRig, the_key_asks_for_wings_in_a_car_and_lands_an_aeroplane_in_the_same_frame) {
    build();
    engine_->input().queue_key_down("F");
    at_speed(40);
    EXPECT_TRUE(sw_->IsFly);
    EXPECT_TRUE(flying());
    engine_->input().queue_key_down("F");
    at_speed(40);
    EXPECT_FALSE(sw_->IsFly);
    EXPECT_FALSE(flying());
}

TEST_F(SwitcherRig, each_switch_mutes_and_disables_the_other_mode_and_applies_its_own_values) {
    build();
    // One frame at low speed gets the car's four sources running; without it the volume checks
    // after the switch would prove nothing.
    at_speed(10);
    ASSERT_TRUE(car_audio_->sounds_running()) << "the listener is at the car";
    EXPECT_FALSE(plane_->enabled());
    sw_->IsFly = true;
    at_speed(40);
    ASSERT_TRUE(flying());
    // The probe writes 40 before the switcher runs, so a switch that reset the velocity would
    // still show here after the step.
    EXPECT_FLOAT_EQ(body()->velocity().z, 40.0f) << "the switch keeps the momentum";
    for (tp::AudioSource* s : {car_audio_->low_accel_source(), car_audio_->high_accel_source(),
                               car_audio_->low_decel_source(), car_audio_->high_decel_source()}) {
        // Stops the test before a missing source is dereferenced on the next line.
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->volume, 0.0f);
    }
    EXPECT_FALSE(car_audio_->enabled());
    EXPECT_FALSE(car_->enabled());
    EXPECT_FALSE(car_input_->enabled());
    EXPECT_TRUE(plane_->enabled());
    EXPECT_TRUE(plane_input_->enabled());
    EXPECT_TRUE(plane_audio_->enabled());
    EXPECT_TRUE(surfaces_->enabled());
    EXPECT_FLOAT_EQ(body()->mass(), 900.0f);
    EXPECT_FLOAT_EQ(body()->angular_drag(), 2.0f);
    EXPECT_FLOAT_EQ(wheel_->suspension_distance(), 0.1f);
    EXPECT_FLOAT_EQ(wheel_->suspension_spring().target_position, 0.8f);

    // The aeroplane's audio was enabled during the last frame. It gets a frame of its own here so
    // that its sources exist before the switch back has to silence them.
    at_speed(40);  // the aeroplane's sounds come up
    ASSERT_NE(plane_audio_->engine_source(), nullptr);
    // Clearing IsFly is enough to return to a car, even at 40 and off the ground.
    sw_->IsFly = false;
    at_speed(40);
    ASSERT_FALSE(flying());
    EXPECT_FLOAT_EQ(body()->velocity().z, 40.0f);
    EXPECT_FLOAT_EQ(plane_audio_->engine_source()->volume, 0.0f);
    EXPECT_FLOAT_EQ(plane_audio_->wind_source()->volume, 0.0f);
    EXPECT_FALSE(plane_audio_->enabled());
    EXPECT_FALSE(plane_->enabled());
    EXPECT_TRUE(car_->enabled());
    EXPECT_TRUE(car_audio_->enabled());
    EXPECT_FLOAT_EQ(body()->mass(), 1200.0f);
    EXPECT_FLOAT_EQ(wheel_->mass(), 20.0f);
    at_speed(40);
    // How the sound is shared among the four sources depends on the engine's state, so the sum is
    // tested: one audible source is enough.
    EXPECT_GT(car_audio_->low_accel_source()->volume + car_audio_->high_accel_source()->volume +
                  car_audio_->low_decel_source()->volume + car_audio_->high_decel_source()->volume,
              0.0f)
        << "the car sounds again once its audio is enabled";
}

// Thirty frames with the wings out and a single log line: the missing body is reported once, not
// per frame.
TEST_F(SwitcherRig, a_vehicle_without_a_rigid_body_reads_as_standing_still_with_one_log_line) {
    tp::LogCapture log;
    build({.body = false});
    sw_->IsFly = true;
    steps(30);
    EXPECT_FALSE(flying());
    EXPECT_FLOAT_EQ(sw_->speed(), 0.0f);
    EXPECT_EQ(log.count("ControlsSwitcher: Vehicle has no rigid body; its speed counts as 0"), 1);
}

TEST_F(SwitcherRig, without_a_wheel_list_a_switch_only_writes_its_log_line) {
    tp::LogCapture log;
    // Starting as an aeroplane makes build()'s first frame attempt the switch, so the test needs
    // no speed or key.
    build({.wheel_list = false, .start = Control::Aeroplane});
    EXPECT_TRUE(log.contains("Car Changing To Aeroplane!"));
    EXPECT_FALSE(sw_->AlreadySwitchedToPlane);
    EXPECT_TRUE(car_->enabled()) << "nothing was switched off";
    EXPECT_TRUE(car_audio_->enabled());
    // Neither 1200 nor 900, so neither set of body values was applied.
    EXPECT_FLOAT_EQ(body()->mass(), 1.0f);
}

class CoinPickup : public GameplayFixture {};

// Times from the pickup: the second image at 0.3 s, the third at 0.6 s, one coin a call from
// 0.61 s to 1.81 s with the counter showing each total, and all three images gone at 2 s.
TEST_F(CoinPickup, one_pickup_runs_its_images_and_count_up_on_the_pickup_timeline) {
    // A balance other than zero shows that the pickup adds to the stored cash instead of replacing
    // it.
    open_and_drive([](tp::PrefsStore& p) { p.set_int(keys::kCash, 7); });
    object("coinGet").set_active(true);  // only ever hidden by the pickup
    switcher().on_trigger_enter(object("Coin0"));
    // The images stand in the order second, third, first, and the push_back below fills them by
    // position.
    struct Frame {
        double t;
        int cash;
        bool second, third, first;
    };
    std::vector<Frame> seen;
    // At 60 frames a second this covers 2.5 s, past the moment when the images go.
    for (int f = 1; f <= 150; ++f) {
        app_->step();
        const int cash = prefs().get_int(keys::kCash, 0);
        EXPECT_EQ(text("cashCounter"), std::to_string(cash));
        seen.push_back({f * kFrame, cash, shown("coinGet2"), shown("coinGet3"), shown("coinGet")});
    }
    // The last recorded frame at or before t; the small tolerance keeps a frame that falls exactly
    // on t. For 0.32 that is frame 19, at about 0.317 s. It relies on the frames being in time
    // order.
    auto at = [&](double t) {
        const Frame* best = &seen.front();
        for (const Frame& f : seen)
            if (f.t <= t + 1e-9) best = &f;
        return *best;
    };
    // Each moment is probed 0.02 s before and after, a little more than one frame, so rounding to
    // whole frames cannot fail the test.
    EXPECT_FALSE(at(0.28).second);
    EXPECT_TRUE(at(0.32).second);
    EXPECT_FALSE(at(0.58).third);
    EXPECT_TRUE(at(0.62).third);
    EXPECT_EQ(at(0.6).cash, 7);
    EXPECT_EQ(at(0.64).cash, 8);
    // Twenty-five coins from 0.61 s to 1.81 s are 0.05 s apart. The frame used for 1.78 is at
    // about 1.767 s, when the 24th (1.76 s) is in and the 25th is not.
    EXPECT_EQ(at(1.78).cash, 7 + 24);
    EXPECT_EQ(at(1.84).cash, 7 + 25);
    // Covers the frames after the last coin as well, so a count that ran on too long would show.
    for (const Frame& f : seen) EXPECT_LE(f.cash, 7 + 25) << "at " << f.t;
    const Frame late = at(1.98);
    EXPECT_TRUE(late.first && late.second && late.third);
    const Frame off = at(2.02);
    EXPECT_FALSE(off.first || off.second || off.third);
}

}  // namespace
}  // namespace game::test
