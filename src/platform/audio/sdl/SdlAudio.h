// SdlAudio: the player's sound. Opens SDL2's own audio device (float samples, stereo) and feeds it
// from our AudioMixer: once a frame sync() makes the mixer follow the scenes' audio sources, and
// the device's thread pulls mixed buffers from it. If the audio device cannot be opened the game
// goes on silently. SDL_AUDIODRIVER=disk with SDL_DISKAUDIOFILE records what is played to a file
// of raw 32-bit float stereo samples at device_rate().
// Depends on SDL2 (audio subsystem), AudioMixer, core Engine.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/AudioMixer.h"

namespace tp {

class Engine;

class SdlAudio {
public:
    SdlAudio() = default;
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool open();  // false (with a log line) when there is no audio device: all calls then do nothing
    bool is_open() const { return device_ != 0; }
    void sync(Engine& engine);
    void close();

    int device_rate() const { return mixer_ ? mixer_->device_rate() : 0; }
    int playing_voices() const { return mixer_ ? mixer_->voice_count() : 0; }

private:
    uint32_t device_ = 0;
    std::unique_ptr<AudioMixer> mixer_;
};

}  // namespace tp
