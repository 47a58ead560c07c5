// AeroplaneAudio: the aeroplane's engine and wind sounds, two looping sources created when the
// component first runs. While enabled, every frame sets the engine's pitch and volume from the
// throttle and the wind's volume from the airspeed, so a muted source sounds again once the
// component is enabled again. MuteSound() silences both without stopping them.
// Depends on audio (AudioSource, AudioClip), AeroplaneController.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentLookup.h"

namespace tp {

class AeroplaneController;
class AudioSource;

class AeroplaneAudio : public Component {
public:
    AudioClipPtr engine_sound;
    AudioClipPtr wind_sound;
    float engine_min_pitch = 0.4f;
    float engine_max_pitch = 2.0f;
    float engine_fly_by_pitch = 0.6f;  // extra pitch at the top of the speed range
    float engine_master_volume = 0.5f;
    float wind_base_pitch = 0.2f;
    float wind_pitch_per_speed = 0.004f;
    float wind_master_volume = 0.5f;
    float speed_for_full_wind = 60.0f;  // units/s
    float max_rolloff_distance = 500.0f;

    // Volume 0 on the engine source, then on the wind source, each only if it exists.
    void MuteSound();

    AudioSource* engine_source() const { return engine_; }
    AudioSource* wind_source() const { return wind_; }

    void start() override;
    void update() override;

private:
    AudioSource* make_source(const AudioClipPtr& clip);

    AudioSource* engine_ = nullptr;
    ComponentLookup<AeroplaneController> plane_;
    AudioSource* wind_ = nullptr;
};

}  // namespace tp
