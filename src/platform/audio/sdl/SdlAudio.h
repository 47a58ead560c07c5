// SdlAudio: the player's sound. Opens SDL2_mixer and, once a frame, makes what the mixer plays
// follow the audio sources of the loaded scenes: a new play (play serial) (re)starts the clip,
// looping sources loop, volume is the source's times the engine's listener volume (0 when muted or
// the object is hidden), one-shots play once each by serial, and a stopped, hidden or destroyed
// source falls silent. Clips are turned into in-memory WAVs and loaded once each. Looping sources
// follow their pitch (the engine note rises with the revs) by resampling on the mixer's thread.
// If the audio device cannot be opened the game goes on silently.
// Depends on SDL2_mixer, core Engine, audio AudioSource. Limits: no 3D panning; one-shots play at
// pitch 1.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"

struct Mix_Chunk;

namespace tp {

class AudioSource;
class Engine;

class SdlAudio {
public:
    SdlAudio() = default;
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool open();  // false (with a log line) when there is no audio device: all calls then do nothing
    bool is_open() const { return open_; }
    void sync(Engine& engine);
    void close();

    int playing_channels() const;

    static constexpr int kChannels = 32;

    // State shared with the mixer's thread for one channel's pitched playback.
    struct PitchVoice {
        std::atomic<float> pitch{1.0f};
        const float* samples = nullptr;  // the clip, owned by the clip cache while the voice runs
        size_t count = 0;
        double rate_ratio = 1.0;  // clip rate / device rate
        double position = 0.0;    // in clip samples
        int device_channels = 2;
        std::atomic<bool> active{false};
    };

private:
    struct ClipData {
        std::weak_ptr<const AudioClip> source;
        Mix_Chunk* chunk = nullptr;
    };
    struct SourceState {
        int channel = -1;
        uint64_t token = 0;
        uint64_t play_serial = 0;
        uint64_t one_shots_seen = 0;
        bool seen = false;
        int unseen_frames = 0;
    };

    Mix_Chunk* chunk_for(const AudioClipPtr& clip);
    int start(Mix_Chunk* chunk, bool loop, uint64_t& token);
    bool owns(const SourceState& s) const;
    void halt(SourceState& s);
    void set_pitch_voice(int channel, const AudioClipPtr& clip, float pitch);
    void clear_pitch_voice(int channel);

    bool open_ = false;
    int device_rate_ = 22050;
    int device_channels_ = 2;
    std::map<const AudioClip*, ClipData> clips_;
    std::map<const AudioSource*, SourceState> sources_;
    std::array<uint64_t, kChannels> owner_{};  // token of the sound each channel plays
    std::array<bool, kChannels> pitched_{};
    uint64_t next_token_ = 1;
};

}  // namespace tp
