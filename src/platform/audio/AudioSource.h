// AudioSource: plays a clip on a scene object. Headless hosts only keep the state (what plays,
// since when, at what volume); the player's mixer reads every live source once a frame and plays
// it, scaled by the engine's global listener volume. Play time runs on real time.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace tp {

class AudioSource : public Component {
public:
    AudioClipPtr clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
    bool play_on_awake = false;
    float spatial_blend = 0.0f;   // 0: 2D, 1: 3D
    float max_distance = 100.0f;  // 3D roll-off distance

    void play();
    void stop();
    void pause() { paused_ = true; }
    void unpause() { paused_ = false; }
    void play_one_shot(AudioClipPtr one_shot, float volume_scale = 1.0f);
    bool is_playing() const;

    // For the mixer.
    struct OneShot {
        AudioClipPtr clip;
        float volume;
        uint64_t serial;
    };
    uint64_t play_serial() const { return play_serial_; }
    double started_at() const { return started_at_; }
    bool paused() const { return paused_; }
    const std::vector<OneShot>& one_shots() const { return one_shots_; }
    uint64_t one_shots_played() const { return one_shot_serial_; }

    void awake() override;
    void update() override;  // forgets finished one-shots
    void on_disable() override { playing_ = false; }

private:
    bool playing_ = false;
    bool paused_ = false;
    double started_at_ = 0.0;
    uint64_t play_serial_ = 0;
    uint64_t one_shot_serial_ = 0;
    std::vector<OneShot> one_shots_;
};

}  // namespace tp
