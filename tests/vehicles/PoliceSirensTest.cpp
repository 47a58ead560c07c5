// policeSirens on a light bar of its own: the blink timing per vehicle number, the pause, and the
// siren button.
#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <vector>

#include "game/PersistentKeys.h"
#include "support/GameplayFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Rendering.h"
#include "vehicles/policeSirens.h"

namespace game::test {
namespace {

// Fixed frame length, so the tests can state times as frame counts: 60 frames are one second while
// time_scale is 1.
constexpr double kFrame = 1.0 / 60.0;

// Holds one engine with a single light bar. The sound and siren pointers point into the scene, so
// they are null until build() has run, and a test has to call build() before anything else.
class SirenRig : public ::testing::Test {
public:
    // The ids are captured by value because the engine keeps the builder. load_now() runs it
    // before returning, so audio_ and sirens_ are set when build() ends.
    void build(int vehicle_id, int flares) {
        engine_ = std::make_unique<tp::Engine>();
        engine_->scenes().register_scene({7, "Rig", {[=, this](tp::Scene& s) {
                                             tp::GameObject& bar = s.create_object("LightBar");
                                             audio_ = &bar.add_component<tp::AudioSource>();
                                             audio_->clip = tp::clips::siren("siren");
                                             audio_->loop = true;
                                             sirens_ = &bar.add_component<policeSirens>();
                                             sirens_->vehicleID = vehicle_id;
                                             for (int i = 0; i < flares; ++i) {
                                                 tp::GameObject& f = bar.add_child("Flare" + std::to_string(i));
                                                 auto& flare = f.add_component<tp::LightFlare>();
                                                 // Even flares start lit and odd ones dark, so
                                                 // neighbours are in opposite phase and a toggle in
                                                 // either direction shows as a change of brightness.
                                                 flare.brightness = i % 2 == 0 ? 0.5f : 0.0f;
                                                 sirens_->Sirens.push_back(&flare);
                                             }
                                         }}});
        engine_->scenes().load_now(7);
    }
    void step() { engine_->step(kFrame); }
    // Frame numbers (from 1) at which each flare's brightness changed, over `frames` frames.
    std::vector<std::vector<int>> toggles(int frames) {
        // Frame 1 is the first step after this call, not after build(), so a caller that has
        // already stepped gets numbers counted from that point. The starting brightness is
        // recorded first so that a toggle in frame 1 is noticed.
        std::vector<std::vector<int>> out(sirens_->Sirens.size());
        std::vector<float> last;
        for (auto* f : sirens_->Sirens) last.push_back(f->brightness);
        for (int n = 1; n <= frames; ++n) {
            step();
            for (size_t i = 0; i < sirens_->Sirens.size(); ++i) {
                if (sirens_->Sirens[i]->brightness != last[i]) out[i].push_back(n);
                last[i] = sirens_->Sirens[i]->brightness;
            }
        }
        return out;
    }

    std::unique_ptr<tp::Engine> engine_;
    tp::AudioSource* audio_ = nullptr;
    policeSirens* sirens_ = nullptr;
};

struct TimingCase {
    int vehicle_id;
    // The length of this list also decides how many flares the rig gets.
    std::vector<float> delays;  // per flare, seconds after each re-arming; the last one sets the cycle
};
// GoogleTest finds this overload by its name and uses it to show the parameter in its output.
void PrintTo(const TimingCase& c, std::ostream* os) { *os << "vehicle " << c.vehicle_id; }
class SirenTimingTable : public SirenRig, public ::testing::WithParamInterface<TimingCase> {};

// A flare with delay d toggles in the first frame at which d seconds of frame time have run out
// since the set was re-armed; the set is re-armed when the last flare toggles.
TEST_P(SirenTimingTable, each_flare_toggles_after_its_delay_and_the_last_one_rearms_the_set) {
    const TimingCase& c = GetParam();
    build(c.vehicle_id, static_cast<int>(c.delays.size()));
    // Frames of frame time, subtracted in float as the component does, until d has run out.
    auto frames_for = [](float d) {
        const auto dt = static_cast<float>(kFrame);
        int k = 0;
        do {
            d -= dt;
            ++k;
        } while (d > 0.0f);
        return k;
    };
    const int cycle = frames_for(c.delays.back());
    // Three whole cycles are watched, so the last flare's third toggle falls exactly on the last
    // frame.
    const auto seen = toggles(3 * cycle);
    for (size_t i = 0; i < c.delays.size(); ++i) {
        std::vector<int> want;
        // Every cycle repeats the same pattern, shifted by the cycle length. For vehicle 5, with
        // nominal counts of 9 frames for 0.15 s and 15 for 0.25 s, the third flare is expected at
        // 9, 24 and 39, and the first, with delay 0, at 1, 16 and 31.
        for (int k = 0; k < 3; ++k) want.push_back(k * cycle + frames_for(c.delays[i]));
        EXPECT_EQ(seen[i], want) << "vehicle " << c.vehicle_id << " flare " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SirenTimingTable,
    ::testing::Values(TimingCase{1, {0.2f, 0.2f, 0.2f, 0.2f}}, TimingCase{2, {0.15f, 0.15f, 0.15f, 0.15f}},
                      TimingCase{3, {0, 0, 0.35f, 0.35f, 0.35f, 0.35f}}, TimingCase{4, {0, 0, 0.35f, 0.35f}},
                      TimingCase{5, {0, 0, 0.15f, 0.15f, 0.15f, 0.25f, 0.25f, 0.25f}},
                      TimingCase{6, {0, 0, 0.25f, 0.25f, 0.25f, 0.5f, 0.5f, 0.5f}}));

TEST_F(SirenRig, with_a_number_outside_one_to_six_every_flare_toggles_every_frame) {
    build(9, 3);
    const auto seen = toggles(5);
    for (const auto& f : seen) EXPECT_EQ(f, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(SirenRig, with_number_three_the_first_pair_toggles_a_frame_after_rearming_so_opposite_flares_alternate) {
    build(3, 4);
    // The 0.35 s delay is nominally 21 frames, so 30 frames hold one re-arming and the start of
    // the next cycle: flare 0 toggles at about 1 and 22, flare 2 at about 21.
    const auto seen = toggles(30);
    ASSERT_FALSE(seen[0].empty());
    ASSERT_FALSE(seen[2].empty());
    EXPECT_EQ(seen[0][1], seen[2][0] + 1) << "flare 0 follows the re-arming one frame later";
}

TEST_F(SirenRig, lights_freeze_while_game_time_is_stopped) {
    build(1, 4);
    step();
    engine_->time().time_scale = 0.0f;
    const float before = sirens_->Sirens[0]->brightness;
    // Two seconds of steps, many times the 0.2 s delay, would show a toggle if the countdown ran
    // on real time.
    for (int i = 0; i < 120; ++i) step();
    EXPECT_FLOAT_EQ(sirens_->Sirens[0]->brightness, before);
    engine_->time().time_scale = 1.0f;
    // 13 frames are just over 0.2 s, and one frame of the delay had already run before the pause,
    // so a toggle has to fall inside this window.
    const auto seen = toggles(13);
    EXPECT_FALSE(seen[0].empty()) << "the pattern resumes";
}

TEST_F(SirenRig, siren_button_twice_restores_lights_and_sound_a_second_after_the_second_press) {
    build(2, 4);
    step();
    EXPECT_FALSE(audio_->is_playing());
    for (int i = 0; i < 60; ++i) step();
    EXPECT_TRUE(audio_->is_playing()) << "the sound starts a second after creation";

    sirens_->AlarmSet();
    EXPECT_FALSE(sirens_->moop_enabled);
    EXPECT_FALSE(audio_->is_playing());
    EXPECT_FALSE(audio_->enabled());
    for (auto* f : sirens_->Sirens) EXPECT_FALSE(f->game_object().active_self());
    const float frozen = sirens_->Sirens[1]->brightness;
    // Half a second is over three times vehicle 2's delay of 0.15 s, so an unchanged brightness
    // means the blinking itself has stopped, not only that the flare objects are hidden.
    for (int i = 0; i < 30; ++i) step();
    EXPECT_FLOAT_EQ(sirens_->Sirens[1]->brightness, frozen);
    sirens_->AlarmOn();   // does nothing while off
    sirens_->AlarmOff();
    // 70 frames exceed the one second the sound waits before starting, so a start wrongly
    // scheduled by AlarmOn() would have shown by now.
    for (int i = 0; i < 70; ++i) step();
    EXPECT_FALSE(audio_->is_playing());
    EXPECT_FALSE(audio_->enabled());

    sirens_->AlarmSet();
    EXPECT_TRUE(sirens_->moop_enabled);
    for (auto* f : sirens_->Sirens) EXPECT_TRUE(f->game_object().active_self());
    // The two waits bracket the one-second delay: after 55 frames, about 0.92 s, it is still
    // silent, and after 65, about 1.08 s, it plays.
    for (int i = 0; i < 55; ++i) step();
    EXPECT_FALSE(audio_->is_playing());
    for (int i = 0; i < 10; ++i) step();
    EXPECT_TRUE(audio_->is_playing());
}

TEST_F(SirenRig, alarm_off_and_on_stop_and_restart_only_the_sound) {
    build(1, 2);
    // The sound has to be running before AlarmOff() can be seen to stop it, so the wait goes past
    // the first one-second delay.
    for (int i = 0; i < 70; ++i) step();
    sirens_->AlarmOff();
    EXPECT_FALSE(audio_->is_playing());
    EXPECT_TRUE(sirens_->moop_enabled);
    sirens_->AlarmOn();
    for (int i = 0; i < 65; ++i) step();
    EXPECT_TRUE(audio_->is_playing());
}

// Unlike AlarmSet(), which hides the flare objects, this switches the flare components. The last
// check comes without a step in between, so the sound may not wait for the usual second.
TEST_F(SirenRig, toggle_sirens_works_on_the_flares_enabled_state_and_sounds_at_once) {
    build(1, 2);
    step();
    sirens_->ToggleSirens();
    EXPECT_FALSE(sirens_->moop_enabled);
    for (auto* f : sirens_->Sirens) EXPECT_FALSE(f->enabled());
    EXPECT_FALSE(audio_->enabled());
    sirens_->ToggleSirens();
    for (auto* f : sirens_->Sirens) EXPECT_TRUE(f->enabled());
    EXPECT_TRUE(audio_->is_playing());
}

// The HUD's siren light follows the car being driven: each car keeps its own siren state.
class SirenLight : public GameplayFixture {};

TEST_F(SirenLight, the_siren_light_shows_the_state_of_the_car_now_driven) {
    open_and_drive([](tp::PrefsStore& p) {
        p.set_int(keys::kTutorial, 1);
        p.set_int(keys::kCash, 600);  // car 1 unlocked
    });
    // Turns off the first car's siren only; the second car is still at its default, which makes
    // the two states distinguishable after the change of car.
    press("SirenSet");
    ASSERT_FALSE(cs().policeSirens->moop_enabled);
    ASSERT_FALSE(shown("SirenOffPng"));
    // cs().policeSirens is read again after each change, since it leads to the siren of the car
    // now driven.
    drive_car(1);
    EXPECT_TRUE(cs().policeSirens->moop_enabled);
    EXPECT_TRUE(shown("SirenOffPng")) << "the new car's siren is on";
    drive_car(0);
    EXPECT_FALSE(cs().policeSirens->moop_enabled) << "the first car kept its siren off";
    EXPECT_FALSE(shown("SirenOffPng"));
}

}  // namespace
}  // namespace game::test
