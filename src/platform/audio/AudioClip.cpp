#include "platform/audio/AudioClip.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace tp::clips {
namespace {
constexpr int kRate = 22050;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

std::shared_ptr<AudioClip> make(std::string name, float seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->sample_rate = kRate;
    c->samples.resize(static_cast<size_t>(seconds * kRate));
    return c;
}
}  // namespace

AudioClipPtr tone(std::string name, float frequency, float seconds, float volume) {
    auto c = make(std::move(name), seconds);
    for (size_t i = 0; i < c->samples.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float env = std::min(1.0f, std::min(t * 200.0f, (seconds - t) * 50.0f));
        c->samples[i] = volume * env * std::sin(kTwoPi * frequency * t);
    }
    return c;
}

AudioClipPtr click(std::string name, float frequency) {
    auto c = make(std::move(name), 0.06f);
    for (size_t i = 0; i < c->samples.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        c->samples[i] = 0.6f * std::exp(-t * 70.0f) * std::sin(kTwoPi * frequency * t);
    }
    return c;
}

AudioClipPtr siren(std::string name, float low_hz, float high_hz, float seconds) {
    auto c = make(std::move(name), seconds);
    float phase = 0.0f;
    for (size_t i = 0; i < c->samples.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // One rise and fall per clip, so it loops without a click.
        const float sweep = 0.5f - 0.5f * std::cos(kTwoPi * t / seconds);
        const float f = low_hz + (high_hz - low_hz) * sweep;
        phase += kTwoPi * f / kRate;
        if (phase > kTwoPi) phase -= kTwoPi;
        const float s = std::sin(phase);
        c->samples[i] = 0.35f * (s + 0.3f * std::sin(2.0f * phase));
    }
    return c;
}

AudioClipPtr engine(std::string name, float base_hz) {
    // Whole cycles of the base frequency, so the loop is seamless.
    const float cycles = std::round(base_hz * 1.0f);
    auto c = make(std::move(name), cycles / base_hz);
    for (size_t i = 0; i < c->samples.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float p = kTwoPi * base_hz * t;
        c->samples[i] = 0.4f * (0.6f * std::sin(p) + 0.3f * std::sin(2.0f * p) + 0.1f * std::sin(3.0f * p));
    }
    return c;
}

AudioClipPtr wind(std::string name) {
    auto c = make(std::move(name), 2.0f);
    uint32_t state = 12345u;
    float low = 0.0f;
    for (auto& s : c->samples) {
        state = state * 1664525u + 1013904223u;
        const float white = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
        low += 0.05f * (white - low);
        s = 0.8f * low;
    }
    return c;
}

AudioClipPtr coin(std::string name) {
    auto c = make(std::move(name), 0.25f);
    for (size_t i = 0; i < c->samples.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float f = t < 0.08f ? 988.0f : 1319.0f;
        c->samples[i] = 0.45f * std::exp(-t * 9.0f) * std::sin(kTwoPi * f * t);
    }
    return c;
}

}  // namespace tp::clips
