/*
 * Turns the state of the scenes' audio sources into voices, and voices into output samples. sync()
 * compares each active source with what it last saw of it and starts, updates or drops its voice;
 * render() then mixes the voices into a mono buffer, limits it and copies it to each channel. The
 * mutex guards the voices, so the two may run on different threads. The mix buffer and the
 * limiter's envelope are used outside it, so calls of render() must not overlap.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace tp {

namespace {

// The limiter lets go of a peak over about a quarter of a second.
constexpr float kReleaseSeconds = 0.25f;

// An inactive object hides its whole subtree. A source left out here counts as gone in sync(),
// which stops its voice.
void collect(GameObject& o, std::vector<AudioSource*>& out) {
    if (!o.active_in_hierarchy()) return;
    for (auto& c : o.components())
        if (auto* s = dynamic_cast<AudioSource*>(c.get()); s && s->enabled()) out.push_back(s);
    for (auto& ch : o.children()) collect(*ch, out);
}

}  // namespace

AudioMixer::AudioMixer(int device_rate, int channels)
    : rate_(std::max(8000, device_rate)), channels_(std::clamp(channels, 1, 8)) {}

// Id 0 stands for no voice. The pointer is for immediate use only, as start() or an erase can
// invalidate it.
AudioMixer::Voice* AudioMixer::find(uint64_t id) {
    if (id == 0) return nullptr;
    for (Voice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

// The caller holds the mutex. Returns 0 when no voice was made: no clip, fewer than two samples,
// or a full mixer with louder sounds.
uint64_t AudioMixer::start(const AudioClipPtr& clip, bool loop, float volume, float pitch) {
    if (!clip || clip->samples.size() < 2) return 0;
    if (static_cast<int>(voices_.size()) >= kMaxVoices) {
        // Full: the quietest sound gives way.
        auto quietest = std::min_element(voices_.begin(), voices_.end(),
                                         [](const Voice& a, const Voice& b) { return a.volume < b.volume; });
        // If the quietest plays at 0.3, a new sound at 0.2 is refused, while one at 0.3 takes its
        // place.
        if (quietest->volume > volume) return 0;
        voices_.erase(quietest);
    }
    Voice v;
    v.clip = clip;
    v.loop = loop;
    // Played and wanted values start equal, so the first buffer has no glide.
    v.volume = v.played_volume = volume;
    v.pitch = v.played_pitch = pitch;
    v.id = next_id_++;
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

int AudioMixer::voice_count() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const Voice& v : voices_) n += v.paused ? 0 : 1;
    return n;
}

void AudioMixer::sync(Engine& engine) {
    std::vector<AudioSource*> live;
    engine.scenes().for_each_scene([&](Scene& s) {
        for (auto& root : s.roots()) collect(*root, live);
    });
    // Under a full-screen advert the game is silent; its sounds go on where they were after it.
    const bool held = engine.game_held();
    const float listener = held ? 0.0f : std::clamp(engine.listener_volume, 0.0f, 1.0f);
    std::lock_guard lock(mutex_);
    for (AudioSource* src : live) {
        SourceState& st = sources_[src];
        st.seen = true;
        // Never below 0, because render() uses a negative volume to mark an ended voice.
        const float volume = src->mute ? 0.0f : std::max(0.0f, src->volume) * listener;
        // A finite pitch above 0 keeps the play position moving forward.
        const float pitch = std::clamp(std::isfinite(src->pitch) ? src->pitch : 1.0f, 0.05f, 8.0f);
        const bool want = src->clip && src->is_playing();
        // A new serial replaces the voice even while the old one still sounds, so the clip starts
        // again from its beginning.
        if (src->play_serial() != st.play_serial) {
            st.play_serial = src->play_serial();
            std::erase_if(voices_, [&](const Voice& v) { return v.id == st.voice; });
            st.voice = want ? start(src->clip, src->loop, volume, pitch) : 0;
        } else if (!want) {
            std::erase_if(voices_, [&](const Voice& v) { return v.id == st.voice; });
            st.voice = 0;
        } else if (src->loop && !find(st.voice)) {
            // A loop without a voice is tried again at each sync; a clip that plays once is not,
            // since its voice may simply have ended.
            st.voice = start(src->clip, true, volume, pitch);  // dropped when the voices were full
        }
        if (Voice* v = find(st.voice)) {
            v->volume = volume;
            v->pitch = pitch;
            // A paused voice keeps its position and its place among the voices.
            v->paused = src->paused() || held;
        }
        for (const auto& shot : src->one_shots()) {
            // With 5 seen, shots 5, 6 and 7 start only 6 and 7; this relies on serials rising
            // along the list.
            if (shot.serial <= st.one_shots_seen) continue;
            // Marked before the mute test, so a shot skipped while muted or held is not played
            // late.
            st.one_shots_seen = shot.serial;
            if (!src->mute && !held)
                start(shot.clip, false, std::max(0.0f, shot.volume * src->volume) * listener, 1.0f);
        }
    }
    // The source itself may already be destroyed, so only its map entry is used here.
    for (auto it = sources_.begin(); it != sources_.end();) {
        if (it->second.seen) {
            it->second.seen = false;
            ++it;
            continue;
        }
        // Hidden or gone: silent at once, and forgotten (a source shown again starts afresh).
        const uint64_t id = it->second.voice;
        std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
        it = sources_.erase(it);
    }
}

void AudioMixer::render(float* out, int frames) {
    if (frames <= 0) return;
    mix_.assign(static_cast<size_t>(frames), 0.0f);
    {
        std::lock_guard lock(mutex_);
        const float inv_frames = 1.0f / static_cast<float>(frames);
        for (Voice& v : voices_) {
            if (v.paused) continue;
            const auto& s = v.clip->samples;
            const double n = static_cast<double>(s.size());
            // Clip samples per output frame at pitch 1: a 22050 Hz clip on a 44100 Hz device gives
            // 0.5, so pitch 2 gives 1.
            const double base = static_cast<double>(v.clip->sample_rate) / rate_;
            // Volume and pitch glide across the buffer from where the last one ended.
            const float vol0 = v.played_volume, vol1 = v.volume;
            const float p0 = v.played_pitch, p1 = v.pitch;
            double pos = v.position;
            bool ended = false;
            for (int f = 0; f < frames && !ended; ++f) {
                const float k = static_cast<float>(f) * inv_frames;
                const auto i = static_cast<size_t>(pos);
                const float frac = static_cast<float>(pos - static_cast<double>(i));
                const float a = s[i];
                // The last sample blends into the first in a loop, otherwise into silence.
                const float b = i + 1 < s.size() ? s[i + 1] : (v.loop ? s[0] : 0.0f);
                mix_[static_cast<size_t>(f)] += (a + (b - a) * frac) * (vol0 + (vol1 - vol0) * k);
                pos += base * (p0 + (p1 - p0) * k);
                if (pos >= n) {
                    // Keeps the overshoot: in a clip of 100 samples, 100.5 becomes 0.5, so the
                    // loop holds its timing.
                    if (v.loop)
                        pos = std::fmod(pos, n);
                    else
                        ended = true;
                }
            }
            v.position = pos;
            v.played_volume = vol1;
            v.played_pitch = p1;
            if (ended) v.volume = -1.0f;  // marks it done
        }
        // Done under the same lock, so sync() never meets a voice marked as ended.
        std::erase_if(voices_, [](const Voice& v) { return v.volume < 0.0f; });
    }
    // The limiter: a peak envelope that jumps up at once and falls slowly; the gain keeps the
    // envelope (and so every sample) at or under the ceiling.
    const float release = std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(rate_)));
    // Carried over from the last buffer, so the gain does not jump between buffers.
    float env = limiter_;
    for (int f = 0; f < frames; ++f) {
        const float x = mix_[static_cast<size_t>(f)];
        env = std::max(std::abs(x), env * release);
        // A peak at twice the ceiling gets a gain of 0.5 and lands on it.
        const float y = env > kCeiling ? x * (kCeiling / env) : x;
        for (int c = 0; c < channels_; ++c) out[f * channels_ + c] = y;
    }
    limiter_ = env;
}

}  // namespace tp
