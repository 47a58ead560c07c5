/*
 * Drives the mixer frame by frame and judges it by the samples it renders. Each frame steps the
 * engine, syncs the mixer with the scene's sources and appends a short block of sound to one
 * growing buffer. The tests then look for peaks or zero crossings in that buffer, or ask the mixer
 * how many voices it holds. A change to a source shows in the sound or the voice count only after
 * another frame has run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/PhysicsFixture.h"

namespace tp::testing {
namespace {

struct Mixed {
    PhysicsFixture f;
    AudioMixer mixer{22050, 1};
    std::vector<float> out;
    // One frame of the game and its 1/60 s of sound.
    void frame() {
        // The step comes before the sync so that the mixer sees the sources as this frame left
        // them; the other way round, a change made in an update would be heard a frame late.
        f.frames(1);
        mixer.sync(f.engine);
        // Integer division gives 367 samples, not 367.5, so twenty frames hold 7340 samples, a
        // little under a third of a second.
        std::vector<float> b(22050 / 60);
        mixer.render(b.data(), static_cast<int>(b.size()));
        out.insert(out.end(), b.begin(), b.end());
    }
    float loudest(size_t from = 0) const {
        float m = 0.0f;
        for (size_t i = from; i < out.size(); ++i) m = std::max(m, std::abs(out[i]));
        return m;
    }
    AudioSource& source(const char* name, AudioClipPtr clip, bool loop) {
        auto& s = f.scene().create_object(name).add_component<AudioSource>();
        s.clip = std::move(clip);
        s.loop = loop;
        return s;
    }
};

TEST(AudioMixer, twelve_loud_loops_at_once_stay_under_the_ceiling_and_a_quiet_one_is_left_as_it_is) {
    Mixed m;
    auto& quiet = m.source("Quiet", clips::tone("a", 220.0f, 1.0f, 0.5f), true);
    // The tone's peak of 0.5 times this volume gives the 0.2 expected below.
    quiet.volume = 0.4f;
    quiet.play();
    for (int i = 0; i < 20; ++i) m.frame();
    EXPECT_NEAR(m.loudest(), 0.2f, 0.01f) << "below the ceiling nothing is touched";

    std::vector<AudioSource*> loud;
    for (int i = 0; i < 12; ++i) {
        auto& s = m.source("Loud", clips::engine("e", 55.0f + 10.0f * static_cast<float>(i)), true);
        s.volume = 1.0f;
        s.pitch = 1.0f + 0.3f * static_cast<float>(i);
        s.play();
    }
    const size_t from = m.out.size();
    for (int i = 0; i < 60; ++i) m.frame();
    // The lower bound fails a mixer that keeps under the ceiling by muting the overload.
    EXPECT_GT(m.loudest(from), 0.5f);
    EXPECT_LE(m.loudest(from), AudioMixer::kCeiling + 1e-6f);
}

TEST(AudioMixer, the_game_is_silent_while_an_advert_holds_it_and_its_loops_go_on_afterwards) {
    Mixed m;
    auto& engine = m.source("Engine", clips::tone("e", 110.0f, 1.0f, 0.5f), true);
    engine.play();
    for (int i = 0; i < 5; ++i) m.frame();
    auto& advert = m.f.scene().create_object("Advert");
    m.f.engine.hold_game(&advert);
    const size_t held_from = m.out.size();
    m.source("Coin", nullptr, false).play_one_shot(clips::tone("c", 880.0f, 0.2f, 0.8f));
    for (int i = 0; i < 20; ++i) m.frame();
    EXPECT_EQ(m.loudest(held_from), 0.0f) << "neither the loop nor a new one-shot sounds";
    m.f.engine.hold_game(nullptr);
    const size_t back_from = m.out.size();
    for (int i = 0; i < 5; ++i) m.frame();
    EXPECT_GT(m.loudest(back_from), 0.2f);
}

TEST(AudioMixer, a_one_shot_plays_once_a_stopped_or_hidden_source_falls_silent_and_pitch_raises_the_note) {
    Mixed m;
    auto& s = m.source("Shot", nullptr, false);
    s.play_one_shot(clips::click("c"));
    m.frame();
    EXPECT_GT(m.loudest(), 0.1f);
    // Ten more frames, about a sixth of a second, outlast the click; its voice has to be given up
    // without a call to stop.
    for (int i = 0; i < 10; ++i) m.frame();
    EXPECT_EQ(m.mixer.voice_count(), 0);

    auto& loop = m.source("Loop", clips::tone("t", 200.0f, 1.0f), true);
    loop.play();
    m.frame();
    EXPECT_EQ(m.mixer.voice_count(), 1);
    loop.game_object().set_active(false);
    m.frame();
    EXPECT_EQ(m.mixer.voice_count(), 0);
    loop.game_object().set_active(true);
    loop.pitch = 2.0f;
    loop.play();
    // Twelve frames give 4404 fresh samples, and the count below starts at sample 2199, well past
    // the loop's restart.
    m.out.clear();
    for (int i = 0; i < 12; ++i) m.frame();
    int crossings = 0;  // upward zero crossings in the last 0.1 s: 400 Hz gives 40
    const size_t n = 2205;
    for (size_t i = m.out.size() - n; i + 1 < m.out.size(); ++i)
        crossings += m.out[i] < 0 && m.out[i + 1] >= 0;
    EXPECT_NEAR(crossings, 40, 2);
    loop.stop();
    m.frame();
    EXPECT_EQ(m.mixer.voice_count(), 0);
}

}  // namespace
}  // namespace tp::testing
