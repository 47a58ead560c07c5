/*
 * Owns the audio device and the mixer its callback reads, and keeps the mixer alive for as long as
 * the callback may run. A failed open() undoes its own steps, so it can be tried again.
 */
#include "platform/audio/sdl/SdlAudio.h"

#include <SDL.h>

#include <string>

#include "platform/core/Log.h"

namespace tp {

namespace {

// Runs on the audio device's thread.
void pull(void* userdata, Uint8* stream, int len) {
    auto* mixer = static_cast<AudioMixer*>(userdata);
    // SDL counts in bytes: a stereo frame takes 8, so 8192 bytes are 1024 frames.
    const int frame_bytes = static_cast<int>(sizeof(float)) * mixer->channels();
    mixer->render(reinterpret_cast<float*>(stream), len / frame_bytes);
}

}  // namespace

SdlAudio::~SdlAudio() {
    close();
}

bool SdlAudio::open() {
    if (device_ != 0) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log(std::string("Audio: no audio device, playing silently: ") + SDL_GetError());
        return false;
    }
    // Our format exactly: where the device differs, SDL converts behind the callback.
    auto mixer = std::make_unique<AudioMixer>(44100, 2);
    SDL_AudioSpec want{};
    want.freq = mixer->device_rate();
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(mixer->channels());
    want.samples = 1024;
    want.callback = pull;
    // This plain pointer stays good after the move into mixer_, which leaves the object in place.
    want.userdata = mixer.get();
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ == 0) {
        log(std::string("Audio: no audio device, playing silently: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    mixer_ = std::move(mixer);
    // SDL opens a device paused, so the callback starts only here, with mixer_ already set.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudio::close() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);  // waits for the callback: the mixer is ours again
    device_ = 0;
    mixer_.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::sync(Engine& engine) {
    if (device_ != 0 && mixer_) mixer_->sync(engine);
}

}  // namespace tp
