/*
 * Records what a source should be playing: play() raises a serial that tells the mixer to start
 * afresh, and the natural end is worked out from real time, not reported by the mixer.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace tp {

void AudioSource::awake() {
    if (play_on_awake) play();
}

void AudioSource::play() {
    playing_ = true;
    paused_ = false;
    started_at_ = time().real_time;
    ++play_serial_;
}

void AudioSource::stop() { playing_ = false; }

bool AudioSource::is_playing() const {
    if (!playing_ || !clip) return false;
    if (loop || paused_) return true;
    // Pitch shortens the clip: 2 s at pitch 2 ends after 1 s.
    return time().real_time - started_at_ < clip->length() / std::max(0.01f, pitch);
}

void AudioSource::play_one_shot(AudioClipPtr one_shot, float volume_scale) {
    if (!one_shot) return;
    one_shots_.push_back({std::move(one_shot), volume_scale, ++one_shot_serial_});
}

void AudioSource::update() {
    // The mixer has had a frame to pick up new one-shots; keep the list short.
    if (one_shots_.size() > 8) one_shots_.erase(one_shots_.begin(), one_shots_.end() - 8);
}

}  // namespace tp
