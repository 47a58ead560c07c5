#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <numbers>
#include <tuple>

namespace tp::clips {
namespace {
constexpr int kRate = 22050;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// The music's oscillators and envelopes: a sine by the turn from a table with linear steps (within
// 5e-6 of the exact one, far below a 16-bit sample's step) and exp(-a) from 2^x in two parts. The
// exact functions, which the simulation needs bit for bit in every build, are a few times slower,
// and the music's millions of calls fell on the first frames of the menu and of the drive.
constexpr int kSineSteps = 1024;
float sine_turns(float turns) {
    static const std::array<float, kSineSteps + 1> table = [] {
        std::array<float, kSineSteps + 1> t{};
        for (int i = 0; i <= kSineSteps; ++i)
            t[static_cast<size_t>(i)] = static_cast<float>(std::sin(2.0 * std::numbers::pi * i / kSineSteps));
        return t;
    }();
    const float x = (turns - std::floor(turns)) * kSineSteps;
    const int i = std::min(static_cast<int>(x), kSineSteps - 1);
    const float w = x - static_cast<float>(i);
    return table[static_cast<size_t>(i)] +
           w * (table[static_cast<size_t>(i) + 1] - table[static_cast<size_t>(i)]);
}
float decay(float a) {  // exp(-a), a >= 0
    const float y = -a * std::numbers::log2e_v<float>;
    const float n = std::floor(y), f = (y - n) * std::numbers::ln2_v<float>;
    // e^f for f in [0, ln 2): Taylor to the 6th power, within 1e-7.
    const float e =
        1.0f + f * (1.0f + f * (0.5f + f * (1.0f / 6 + f * (1.0f / 24 + f * (1.0f / 120 + f / 720)))));
    return std::ldexp(e, static_cast<int>(n));
}

std::shared_ptr<AudioClip> make(std::string name, float seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->sample_rate = kRate;
    c->samples.resize(static_cast<size_t>(seconds * kRate));
    return c;
}

// Every generator gives the same samples for the same arguments, so a run makes each distinct clip
// once and shares it: the gameplay scene asks for the same engine sounds for each of its cars at
// every load. Clips are immutable once made; the lock is for scenes built off the main thread.
enum class Kind { Tone, Click, Siren, Engine, Wind, Coin, Squeal, Thump, Sparkle, Music, DriveMusic };
template <class Make>
AudioClipPtr once_per_run(Kind kind, std::string name, std::array<float, 3> args, Make&& make) {
    using Key = std::tuple<Kind, std::string, std::array<float, 3>>;
    static std::mutex mutex;
    static std::map<Key, AudioClipPtr> made;
    const std::lock_guard lock(mutex);
    Key key{kind, std::move(name), args};
    if (auto it = made.find(key); it != made.end()) return it->second;
    AudioClipPtr clip = make(std::get<1>(key));
    made.emplace(std::move(key), clip);
    return clip;
}
}  // namespace

AudioClipPtr tone(std::string name, float frequency, float seconds, float volume) {
    return once_per_run(Kind::Tone, std::move(name), {frequency, seconds, volume},
                        [&](std::string clip_name) {
                            auto c = make(std::move(clip_name), seconds);
                            for (size_t i = 0; i < c->samples.size(); ++i) {
                                const float t = static_cast<float>(i) / kRate;
                                const float env = std::min(1.0f, std::min(t * 200.0f, (seconds - t) * 50.0f));
                                c->samples[i] = volume * env * std::sin(kTwoPi * frequency * t);
                            }
                            return c;
                        });
}

AudioClipPtr click(std::string name, float frequency) {
    return once_per_run(Kind::Click, std::move(name), {frequency, 0, 0}, [&](std::string clip_name) {
        auto c = make(std::move(clip_name), 0.06f);
        for (size_t i = 0; i < c->samples.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            c->samples[i] = 0.6f * std::exp(-t * 70.0f) * std::sin(kTwoPi * frequency * t);
        }
        return c;
    });
}

AudioClipPtr siren(std::string name, float low_hz, float high_hz, float seconds) {
    return once_per_run(Kind::Siren, std::move(name), {low_hz, high_hz, seconds}, [&](std::string clip_name) {
        auto c = make(std::move(clip_name), seconds);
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
    });
}

AudioClipPtr engine(std::string name, float base_hz, float brightness) {
    return once_per_run(Kind::Engine, std::move(name), {base_hz, brightness, 0}, [&](std::string clip_name) {
        // Whole cycles of the base frequency, so the loop is seamless.
        const float cycles = std::round(base_hz * 1.0f);
        auto c = make(std::move(clip_name), cycles / base_hz);
        const float tilt = 1.6f - std::clamp(brightness, 0.0f, 1.0f);  // how fast the harmonics fall away
        // Harmonic k: weight (1/k)^tilt, phase 0.7 k. sin(k p + 0.7 k) as weight_sin * cos(k p) +
        // weight_cos * sin(k p), with the k p turned out from p by rotation: two sines a sample, not ten.
        constexpr int kHarmonics = 10;
        float weight_sin[kHarmonics], weight_cos[kHarmonics];
        for (int k = 1; k <= kHarmonics; ++k) {
            const float w = std::pow(1.0f / static_cast<float>(k), tilt);
            weight_sin[k - 1] = w * std::sin(0.7f * static_cast<float>(k));
            weight_cos[k - 1] = w * std::cos(0.7f * static_cast<float>(k));
        }
        float peak = 0.0f;
        for (size_t i = 0; i < c->samples.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            const float p = kTwoPi * base_hz * t;
            const float c1 = std::cos(p), s1 = std::sin(p);
            float ck = c1, sk = s1, s = 0.0f;
            for (int k = 0; k < kHarmonics; ++k) {
                s += weight_sin[k] * ck + weight_cos[k] * sk;
                const float next_c = ck * c1 - sk * s1;
                sk = sk * c1 + ck * s1;
                ck = next_c;
            }
            // Each firing stroke: a short swell once a cycle.
            s *= 0.75f + 0.25f * c1;
            c->samples[i] = s;
            peak = std::max(peak, std::abs(s));
        }
        for (auto& s : c->samples) s *= 0.45f / std::max(peak, 1e-6f);
        return c;
    });
}

AudioClipPtr wind(std::string name) {
    return once_per_run(Kind::Wind, std::move(name), {}, [&](std::string clip_name) {
        auto c = make(std::move(clip_name), 2.0f);
        uint32_t state = 12345u;
        float low = 0.0f;
        for (auto& s : c->samples) {
            state = state * 1664525u + 1013904223u;
            const float white = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
            low += 0.05f * (white - low);
            s = 0.8f * low;
        }
        return c;
    });
}

AudioClipPtr coin(std::string name) {
    return once_per_run(Kind::Coin, std::move(name), {}, [&](std::string clip_name) {
        auto c = make(std::move(clip_name), 0.25f);
        for (size_t i = 0; i < c->samples.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            const float f = t < 0.08f ? 988.0f : 1319.0f;
            // Loud and high: a pickup is heard over the engine at full gas.
            c->samples[i] = 0.8f * std::exp(-t * 9.0f) * std::sin(kTwoPi * f * t);
        }
        return c;
    });
}

AudioClipPtr squeal(std::string name) {
    return once_per_run(Kind::Squeal, std::move(name), {}, [&](std::string clip_name) {
        // One second of whole cycles (integer frequencies, integer vibrato), so it loops cleanly.
        auto c = make(std::move(clip_name), 1.0f);
        uint32_t state = 777u;
        float band = 0.0f, low = 0.0f;
        for (size_t i = 0; i < c->samples.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            const float wobble = 0.6f * std::sin(kTwoPi * 7.0f * t);
            state = state * 1664525u + 1013904223u;
            const float white = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
            low += 0.3f * (white - low);
            band = low - band * 0.2f;
            c->samples[i] = 0.22f * std::sin(kTwoPi * 1100.0f * t + wobble) +
                            0.12f * std::sin(kTwoPi * 1650.0f * t + 1.5f * wobble) + 0.08f * band;
        }
        return c;
    });
}

AudioClipPtr thump(std::string name) {
    return once_per_run(Kind::Thump, std::move(name), {}, [&](std::string clip_name) {
        auto c = make(std::move(clip_name), 0.4f);
        uint32_t state = 4242u;
        float phase = 0.0f;
        for (size_t i = 0; i < c->samples.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            phase += kTwoPi * (45.0f + 60.0f * std::exp(-t * 18.0f)) / kRate;
            state = state * 1664525u + 1013904223u;
            const float white = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
            const float knock = std::sin(phase) * std::exp(-t * 9.0f);
            const float crunch = white * std::exp(-t * 25.0f);
            c->samples[i] =
                0.6f * knock + 0.3f * crunch + 0.15f * std::sin(3.0f * phase) * std::exp(-t * 12.0f);
        }
        return c;
    });
}

AudioClipPtr sparkle(std::string name) {
    return once_per_run(Kind::Sparkle, std::move(name), {}, [&](std::string clip_name) {
        auto c = make(std::move(clip_name), 0.5f);
        const float notes[4] = {1568.0f, 2093.0f, 2637.0f, 3136.0f};
        for (size_t i = 0; i < c->samples.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            float s = 0.0f;
            for (int n = 0; n < 4; ++n) {
                const float start = 0.06f * static_cast<float>(n);
                if (t >= start)
                    s += std::exp(-(t - start) * 14.0f) * std::sin(kTwoPi * notes[n] * (t - start));
            }
            c->samples[i] = 0.18f * s;
        }
        return c;
    });
}

AudioClipPtr music(std::string name) {
    return once_per_run(Kind::Music, std::move(name), {}, [&](std::string clip_name) {
        // 120 beats a minute, four bars of four beats: C, A minor, F, G; bass on the beats, the chord's
        // notes in eighths above, a soft pad under both.
        constexpr float kBeat = 0.5f;
        auto c = make(std::move(clip_name), 16 * kBeat);
        const float chords[4][3] = {{261.63f, 329.63f, 392.0f},
                                    {220.0f, 261.63f, 329.63f},
                                    {174.61f, 220.0f, 261.63f},
                                    {196.0f, 246.94f, 293.66f}};
        const int tune[16] = {0, 1, 2, 1, 0, 2, 1, 2, 0, 1, 2, 1, 2, 1, 0, 2};
        for (size_t i = 0; i < c->samples.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            const int bar = std::min(3, static_cast<int>(t / (4 * kBeat)));
            const float* chord = chords[bar];
            const float in_beat = std::fmod(t, kBeat);
            const float in_eighth = std::fmod(t, kBeat / 2);
            const int eighth = static_cast<int>(t / (kBeat / 2)) % 16;
            const float bass = sine_turns(chord[0] / 4 * t) * decay(in_beat * 5.0f);
            const float note = chord[tune[eighth] % 3] * 2.0f;
            const float arp = sine_turns(note * t) * decay(in_eighth * 9.0f);
            float pad = 0.0f;
            for (int k = 0; k < 3; ++k) pad += sine_turns(chord[k] * t);
            // Each bar fades its pad in and out, so the chord changes without a click.
            const float bar_pos = std::fmod(t, 4 * kBeat) / (4 * kBeat);
            const float swell = sine_turns(0.5f * bar_pos);
            c->samples[i] = 0.28f * bass + 0.14f * arp + 0.05f * pad * swell;
        }
        return c;
    });
}

AudioClipPtr drive_music(std::string name) {
    return once_per_run(Kind::DriveMusic, std::move(name), {}, [&](std::string clip_name) {
        // 128 beats a minute, four bars: A minor, F, C, G. A kick on the beats, a hi-hat on the
        // off-beats, a bass on the eighths and a short lead figure; every note has died away by the
        // next, so the loop joins without a click.
        constexpr float kBeat = 60.0f / 128.0f;
        auto c = make(std::move(clip_name), 16 * kBeat);
        const float roots[4] = {110.0f, 87.31f, 130.81f, 98.0f};
        const float lead[8] = {440.0f, 523.25f, 659.25f, 587.33f, 523.25f, 440.0f, 392.0f, 523.25f};
        uint32_t noise = 4242u;
        for (size_t i = 0; i < c->samples.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            const int bar = std::min(3, static_cast<int>(t / (4 * kBeat)));
            const float in_beat = std::fmod(t, kBeat);
            const float in_eighth = std::fmod(t, kBeat / 2);
            const int eighth = static_cast<int>(t / (kBeat / 2));
            // Kick: a sine that falls from 120 to 45 Hz in a blink.
            const float kick_f = 45.0f + 75.0f * decay(in_beat * 30.0f);
            const float kick = sine_turns(kick_f * in_beat) * decay(in_beat * 9.0f);
            noise = noise * 1664525u + 1013904223u;
            const float white = static_cast<float>(noise >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
            const float hat = eighth % 2 == 1 ? white * decay(in_eighth * 60.0f) : 0.0f;
            const float root = roots[bar] * (eighth % 4 == 3 ? 2.0f : 1.0f);
            const float bass_env = decay(in_eighth * 7.0f) * std::min(1.0f, in_eighth * 400.0f);
            const float bass = (sine_turns(root * t) + 0.35f * sine_turns(2.0f * root * t)) * bass_env;
            // The lead plays in the second and fourth bars only, so the loop breathes.
            float tune = 0.0f;
            if (bar % 2 == 1) {
                const float f = lead[eighth % 8];
                tune = (sine_turns(f * t) + 0.2f * sine_turns(3.0f * f * t)) * decay(in_eighth * 10.0f) *
                       std::min(1.0f, in_eighth * 300.0f);
            }
            c->samples[i] = 0.42f * kick + 0.05f * hat + 0.22f * bass + 0.12f * tune;
        }
        return c;
    });
}

}  // namespace tp::clips
