// AudioMixer: our own software mixer. Once a frame, sync() makes its voices follow the audio
// sources of the loaded scenes: a new play (play serial) (re)starts the clip, looping sources loop,
// volume is the source's times the engine's listener volume (0 when muted or the object is
// hidden), pitch resamples the clip, one-shots play once each by serial, and a stopped, hidden or
// destroyed source falls silent. render() fills an interleaved float buffer at the device rate:
// voices are read with linear interpolation, volume and pitch glide over each buffer (no clicks),
// and a peak limiter on the sum keeps every sample within +-kCeiling, so nothing clips however
// many sounds play at once.
// sync() runs on the game's thread, render() on the audio device's; a mutex hands the voice list
// over, held only for the copy of a few numbers. Clips are shared pointers, so a clip the game
// drops lives on until its voice ends. Depends on core (Engine, Scene), AudioSource, AudioClip.
// Limits: no 3D panning or roll-off; every voice is centred.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace tp {

class AudioSource;
class Engine;

class AudioMixer {
public:
    static constexpr float kCeiling = 0.9f;  // loudest sample the limiter lets out
    static constexpr int kMaxVoices = 48;

    explicit AudioMixer(int device_rate = 44100, int channels = 2);

    void sync(Engine& engine);
    // `frames` frames of `channels()` interleaved samples into out.
    void render(float* out, int frames);

    int device_rate() const { return rate_; }
    int channels() const { return channels_; }
    int voice_count() const;  // voices sounding now

private:
    struct Voice {
        AudioClipPtr clip;
        double position = 0.0;       // in clip samples
        float volume = 0.0f;         // wanted
        float pitch = 1.0f;          // wanted
        float played_volume = 0.0f;  // where the glide is
        float played_pitch = 1.0f;
        bool loop = false;
        bool paused = false;
        uint64_t id = 0;
    };
    struct SourceState {
        uint64_t voice = 0;  // id of its looping or playing voice, 0 when none
        uint64_t play_serial = 0;
        uint64_t one_shots_seen = 0;
        bool seen = false;
    };

    Voice* find(uint64_t id);
    uint64_t start(const AudioClipPtr& clip, bool loop, float volume, float pitch);

    int rate_;
    int channels_;
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;  // guarded by mutex_
    std::map<const AudioSource*, SourceState> sources_;
    uint64_t next_id_ = 1;
    float limiter_ = 0.0f;  // peak envelope, render thread only
    std::vector<float> mix_;
};

}  // namespace tp
