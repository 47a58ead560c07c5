#include "platform/audio/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace tp {
namespace {

constexpr int kForgetAfterFrames = 300;

void put_u32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put_u16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// A mono 16-bit PCM WAV file in memory.
std::vector<uint8_t> to_wav(const AudioClip& clip) {
    const auto data_bytes = static_cast<uint32_t>(clip.samples.size() * 2);
    const auto rate = static_cast<uint32_t>(std::max(1, clip.sample_rate));
    std::vector<uint8_t> b;
    b.reserve(44 + data_bytes);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    put_u32(b, 36 + data_bytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put_u32(b, 16);
    put_u16(b, 1);  // PCM
    put_u16(b, 1);  // mono
    put_u32(b, rate);
    put_u32(b, rate * 2);
    put_u16(b, 2);
    put_u16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put_u32(b, data_bytes);
    for (float s : clip.samples) {
        const auto v = static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        put_u16(b, static_cast<uint16_t>(v));
    }
    return b;
}

int mixer_volume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Runs on the mixer's thread: replaces the channel's output with the clip read at the voice's pitch.
void pitch_effect(int /*channel*/, void* stream, int len, void* udata) {
    auto* v = static_cast<SdlAudio::PitchVoice*>(udata);
    if (!v->active || !v->samples || v->count < 2) return;
    auto* out = static_cast<int16_t*>(stream);
    const int channels = std::max(1, v->device_channels);
    const int frames = len / (2 * channels);
    const double step = v->rate_ratio * std::clamp(static_cast<double>(v->pitch.load()), 0.05, 4.0);
    const double n = static_cast<double>(v->count);
    double pos = v->position;
    for (int f = 0; f < frames; ++f) {
        const auto i = static_cast<size_t>(pos);
        const double frac = pos - static_cast<double>(i);
        const float a = v->samples[i % v->count], b = v->samples[(i + 1) % v->count];
        const double s = a + (b - a) * frac;
        const auto value = static_cast<int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * 32767.0));
        for (int c = 0; c < channels; ++c) out[f * channels + c] = value;
        pos += step;
        if (pos >= n) pos = std::fmod(pos, n);
    }
    v->position = pos;
}

// The mixer drops a channel's effects when it stops; the voice then reads nothing more.
void pitch_effect_done(int /*channel*/, void* udata) {
    static_cast<SdlAudio::PitchVoice*>(udata)->active = false;
}

std::array<SdlAudio::PitchVoice, SdlAudio::kChannels>& voices() {
    // The mixer calls effects with a plain pointer: the voices live as long as the program.
    static std::array<SdlAudio::PitchVoice, SdlAudio::kChannels> v;
    return v;
}
std::array<AudioClipPtr, SdlAudio::kChannels>& voice_clips() {
    static std::array<AudioClipPtr, SdlAudio::kChannels> c;
    return c;
}

void collect(GameObject& o, std::vector<AudioSource*>& out) {
    if (!o.active_in_hierarchy()) return;
    for (auto& c : o.components())
        if (auto* s = dynamic_cast<AudioSource*>(c.get()); s && s->enabled()) out.push_back(s);
    for (auto& ch : o.children()) collect(*ch, out);
}

}  // namespace

SdlAudio::~SdlAudio() {
    close();
}

bool SdlAudio::open() {
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log(std::string("Audio: no audio device, playing silently: ") + SDL_GetError());
        return false;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        log(std::string("Audio: no audio device, playing silently: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Uint16 format = 0;
    Mix_QuerySpec(&device_rate_, &format, &device_channels_);
    Mix_AllocateChannels(kChannels);
    open_ = true;
    // Pitched voices write 16-bit samples; another device format plays looping clips at pitch 1.
    if (format != AUDIO_S16SYS) device_channels_ = 0;
    return true;
}

void SdlAudio::close() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (int ch = 0; ch < kChannels; ++ch) clear_pitch_voice(ch);
    for (auto& [k, c] : clips_)
        if (c.chunk) Mix_FreeChunk(c.chunk);
    clips_.clear();
    sources_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

int SdlAudio::playing_channels() const {
    return open_ ? Mix_Playing(-1) : 0;
}

Mix_Chunk* SdlAudio::chunk_for(const AudioClipPtr& clip) {
    if (!clip || clip->samples.empty()) return nullptr;
    ClipData& d = clips_[clip.get()];
    if (d.chunk && !d.source.expired()) return d.chunk;
    if (d.chunk) Mix_FreeChunk(d.chunk);  // the address now holds another clip
    d.source = clip;
    const std::vector<uint8_t> wav = to_wav(*clip);
    d.chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    if (!d.chunk) log("Audio: clip " + clip->name + " does not load: " + Mix_GetError());
    return d.chunk;
}

int SdlAudio::start(Mix_Chunk* chunk, bool loop, uint64_t& token) {
    int ch = 0;
    while (ch < kChannels && Mix_Playing(ch)) ++ch;
    if (ch == kChannels) return -1;  // every channel busy: this sound is dropped
    clear_pitch_voice(ch);           // a free channel may still carry a finished voice
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) return -1;
    token = next_token_++;
    owner_[static_cast<size_t>(ch)] = token;
    return ch;
}

bool SdlAudio::owns(const SourceState& s) const {
    return s.channel >= 0 && owner_[static_cast<size_t>(s.channel)] == s.token && Mix_Playing(s.channel);
}

void SdlAudio::halt(SourceState& s) {
    if (s.channel >= 0 && owner_[static_cast<size_t>(s.channel)] == s.token) {
        Mix_HaltChannel(s.channel);
        clear_pitch_voice(s.channel);
        owner_[static_cast<size_t>(s.channel)] = 0;
    }
    s.channel = -1;
}

void SdlAudio::set_pitch_voice(int channel, const AudioClipPtr& clip, float pitch) {
    PitchVoice& v = voices()[static_cast<size_t>(channel)];
    v.pitch.store(pitch);
    if (pitched_[static_cast<size_t>(channel)]) return;
    if (device_channels_ <= 0) return;
    v.samples = clip->samples.data();
    v.count = clip->samples.size();
    v.rate_ratio = static_cast<double>(clip->sample_rate) / std::max(1, device_rate_);
    v.position = 0.0;
    v.device_channels = device_channels_;
    v.active = true;
    voice_clips()[static_cast<size_t>(channel)] = clip;
    Mix_RegisterEffect(channel, pitch_effect, pitch_effect_done, &v);
    pitched_[static_cast<size_t>(channel)] = true;
}

void SdlAudio::clear_pitch_voice(int channel) {
    if (!pitched_[static_cast<size_t>(channel)]) return;
    Mix_UnregisterAllEffects(channel);  // waits for the mixer's thread: the voice is ours again
    PitchVoice& v = voices()[static_cast<size_t>(channel)];
    v.active = false;
    v.samples = nullptr;
    voice_clips()[static_cast<size_t>(channel)].reset();
    pitched_[static_cast<size_t>(channel)] = false;
}

void SdlAudio::sync(Engine& engine) {
    if (!open_) return;
    std::vector<AudioSource*> live;
    engine.scenes().for_each_scene([&](Scene& s) {
        for (auto& root : s.roots()) collect(*root, live);
    });
    const float listener = std::clamp(engine.listener_volume, 0.0f, 1.0f);
    for (AudioSource* src : live) {
        SourceState& st = sources_[src];
        st.seen = true;
        const float volume = src->mute ? 0.0f : src->volume * listener;
        Mix_Chunk* chunk = chunk_for(src->clip);
        const bool want = chunk && src->is_playing();
        if (src->play_serial() != st.play_serial) {
            st.play_serial = src->play_serial();
            halt(st);
            if (want) st.channel = start(chunk, src->loop, st.token);
        } else if (!want) {
            halt(st);
        } else if (src->loop && !owns(st)) {
            st.channel = start(chunk, true, st.token);  // its channel was taken or stopped
        }
        if (owns(st)) {
            Mix_Volume(st.channel, mixer_volume(volume));
            if (src->paused())
                Mix_Pause(st.channel);
            else if (Mix_Paused(st.channel))
                Mix_Resume(st.channel);
            if (src->loop) set_pitch_voice(st.channel, src->clip, src->pitch);
        }
        for (const auto& shot : src->one_shots()) {
            if (shot.serial <= st.one_shots_seen) continue;
            st.one_shots_seen = shot.serial;
            Mix_Chunk* c = chunk_for(shot.clip);
            if (!c || src->mute) continue;
            uint64_t token = 0;
            const int ch = start(c, false, token);
            if (ch >= 0) Mix_Volume(ch, mixer_volume(shot.volume * src->volume * listener));
        }
    }
    for (auto it = sources_.begin(); it != sources_.end();) {
        SourceState& st = it->second;
        if (st.seen) {
            st.seen = false;
            st.unseen_frames = 0;
            ++it;
            continue;
        }
        halt(st);  // hidden or gone: silent, and forgotten once it stays away
        if (++st.unseen_frames > kForgetAfterFrames)
            it = sources_.erase(it);
        else
            ++it;
    }
    for (auto it = clips_.begin(); it != clips_.end();) {
        if (it->second.source.expired()) {
            if (it->second.chunk) Mix_FreeChunk(it->second.chunk);  // halts what still plays it
            it = clips_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace tp
