// The car's engine as it is heard: the gameplay scene's own sources, mixed by the player's mixer
// frame by frame into one recording, then listened to: the idle note, the note at each gear change,
// and the loudest sample.
#include "support/GameplayFixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/PersistentKeys.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/vehicle/CarController.h"
#include "vehicles/policeSirens.h"

namespace game::test {
namespace {

// Turns the running game into one mono recording and measures pitch and loudness in it.
// EngineSound::frame() steps the game, lets the mixer take over the state of the sources and
// appends that frame's samples, so a position in recording_ doubles as a time stamp. The test
// notes such a position at each upshift and hands windows around it to pitch_at() after the drive.
// Frames stepped in any other way would be missing from the recording.
constexpr int kRate = 22050;

// The fundamental of a window, in Hz: the shortest lag whose autocorrelation comes near the best.
float pitch_at(const std::vector<float>& rec, size_t from, size_t length = 2048) {
    // The loop below reads up to one maximum lag (315 samples) past the window, and 400 leaves
    // room for that. A result of 0 means that no pitch was found.
    if (from + length + 400 > rec.size()) return 0.0f;
    // Lags of 24 to 315 samples, so notes from 70 Hz to about 919 Hz can be told.
    const int min_lag = kRate / 900, max_lag = kRate / 70;
    std::vector<float> corr(static_cast<size_t>(max_lag + 1), 0.0f);
    float best = 0.0f;
    for (int lag = min_lag; lag <= max_lag; ++lag) {
        double sum = 0.0;
        for (size_t i = 0; i < length; ++i) sum += rec[from + i] * rec[from + i + static_cast<size_t>(lag)];
        corr[static_cast<size_t>(lag)] = static_cast<float>(sum);
        best = std::max(best, corr[static_cast<size_t>(lag)]);
    }
    for (int lag = min_lag + 1; lag < max_lag; ++lag) {
        const float c = corr[static_cast<size_t>(lag)];
        // Multiples of the period match almost as well as the period itself. A 150 Hz note peaks
        // at lag 147 and again at 294; taking the highest peak could give 75 Hz, so the first
        // local peak within 85 % of the best wins.
        if (c >= 0.85f * best && c >= corr[static_cast<size_t>(lag - 1)] &&
            c >= corr[static_cast<size_t>(lag + 1)])
            return static_cast<float>(kRate) / static_cast<float>(lag);
    }
    return 0.0f;
}

class EngineSound : public GameplayFixture {
public:
    // One frame of the game, and its share of the mixed sound appended to the recording.
    void frame() {
        app_->step();
        mixer_.sync(engine());
        // Counted from the start so that fractions do not add up to drift. At 60 frames a second a
        // frame is 367.5 samples: the first gets 367, the second 368.
        const double due = (static_cast<double>(++frames_) * kFrame) * kRate;
        const int n = static_cast<int>(due - static_cast<double>(recording_.size()));
        if (n <= 0) return;
        buffer_.resize(static_cast<size_t>(n));
        mixer_.render(buffer_.data(), n);
        recording_.insert(recording_.end(), buffer_.begin(), buffer_.end());
    }
    size_t now() const { return recording_.size(); }

    tp::AudioMixer mixer_{kRate, 1};
    std::vector<float> recording_, buffer_;
    long frames_ = 0;
};

TEST_F(EngineSound,
       the_note_climbs_through_each_gear_drops_at_each_shift_idles_above_100_hz_and_never_clips) {
    open_and_drive([](tp::PrefsStore& p) { p.set_int(keys::kTutorial, 1); });
    auto* car = cs().Player->get_component<tp::CarController>();
    ASSERT_NE(car, nullptr);
    // ToggleSirens() would start silent sirens, so it is called only while they play.
    if (auto* sirens = switcher().policeSirens;
        sirens && sirens->sirenAudio && sirens->sirenAudio->is_playing())
        sirens->ToggleSirens();  // the engine alone
    object("GameplayMusic").get_component<tp::AudioSource>()->mute = true;
    for (int i = 0; i < 60; ++i) frame();
    // Far enough back for the 2048-sample window plus the 400 that pitch_at() insists on.
    const float idle = pitch_at(recording_, now() - 2500);

    engine().input().set_axis("Vertical", 1.0f);
    std::vector<size_t> shifts;  // recording positions of the upshifts
    int gear = car->current_gear();
    for (int i = 0; i < 60 * 12 && shifts.size() < 4; ++i) {
        frame();
        if (car->current_gear() > gear) shifts.push_back(now());
        gear = car->current_gear();
    }
    ASSERT_EQ(shifts.size(), 4u) << "four upshifts in twelve seconds of gas";
    // The last shift needs sound after it too: gap, window and margin come to 4653 samples, and
    // thirty frames give about 11000.
    for (int i = 0; i < 30; ++i) frame();

    EXPECT_GT(idle, 100.0f) << "a phone speaker plays the idle";
    // The window before a shift ends 0.05 s ahead of it and the one after starts 0.1 s behind it,
    // which keeps the change itself out of both. The second of idling recorded first keeps the
    // subtraction from going below zero.
    const size_t window = 2048, gap = kRate / 10;
    float after_last = 0.0f;
    for (size_t s = 0; s < shifts.size(); ++s) {
        const float before = pitch_at(recording_, shifts[s] - window - gap / 2);
        const float after = pitch_at(recording_, shifts[s] + gap);
        RecordProperty("shift_" + std::to_string(s + 1) + "_hz",
                       std::to_string(before) + " to " + std::to_string(after));
        EXPECT_LT(after, before * 0.88f)
            << "shift " << s + 1 << ": " << before << " Hz to " << after << " Hz";
        // Compares the end of this gear with the start of the same gear, measured after the
        // previous shift. The first gear has no such start.
        if (s > 0) {
            EXPECT_GT(before, after_last * 1.1f) << "the note climbs through gear " << s + 1;
        }
        after_last = after;
    }

    float loudest = 0.0f;
    for (float v : recording_) loudest = std::max(loudest, std::abs(v));
    RecordProperty("idle_hz", std::to_string(idle));
    RecordProperty("loudest_sample", std::to_string(loudest));
    EXPECT_GT(loudest, 0.05f) << "it is heard at all";
    EXPECT_LE(loudest, tp::AudioMixer::kCeiling + 1e-6f) << "no clipped samples";
}

}  // namespace
}  // namespace game::test
