// CarAudio: the car's engine sound from four looping sources (low and high revs, accelerating and
// decelerating) blended by the controller's revs and throttle. The sources exist only while the
// engine sound runs: they are created when the `camera` object comes nearer than
// max_rolloff_distance and destroyed when it moves beyond. While enabled, every frame recomputes
// their volumes and pitches, so a muted source sounds again once the component is enabled again.
// MuteSound() silences the sources that exist without stopping them.
// Depends on audio (AudioSource, AudioClip), CarController. Limits: no doppler; 3D roll-off is
// left to the mixer through each source's max_distance.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentLookup.h"

namespace tp {

class AudioSource;
class CarController;
class GameObject;

class CarAudio : public Component {
public:
    GameObject* camera = nullptr;  // the listener's object; no camera, no engine sound
    AudioClipPtr low_accel_clip;
    AudioClipPtr low_decel_clip;
    AudioClipPtr high_accel_clip;
    AudioClipPtr high_decel_clip;
    float pitch_multiplier = 1.0f;
    float lowest_pitch = 1.0f;
    float highest_pitch = 6.0f;
    float max_rolloff_distance = 500.0f;
    float volume = 1.0f;  // overall level of the four sources

    // Volume 0 on each existing source, in this order: low accel, high accel, low decel, high decel.
    void MuteSound();

    bool sounds_running() const { return low_accel_ != nullptr; }
    AudioSource* low_accel_source() const { return low_accel_; }
    AudioSource* high_accel_source() const { return high_accel_; }
    AudioSource* low_decel_source() const { return low_decel_; }
    AudioSource* high_decel_source() const { return high_decel_; }

    void update() override;
    void on_destroy() override;

private:
    void start_sound();
    void stop_sound();
    AudioSource* make_source(const AudioClipPtr& clip);

    bool missing_camera_logged_ = false;
    ComponentLookup<CarController> car_;
    AudioSource* low_accel_ = nullptr;
    AudioSource* low_decel_ = nullptr;
    AudioSource* high_accel_ = nullptr;
    AudioSource* high_decel_ = nullptr;
};

}  // namespace tp
