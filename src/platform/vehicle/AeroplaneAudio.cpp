/*
 * Drives two looping sources from the flight state: start() creates them, then update() rewrites
 * their pitch and volume from throttle and airspeed. Without a controller on the object both
 * inputs count as 0, which leaves the engine idling and the wind silent.
 */
#include "platform/vehicle/AeroplaneAudio.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/vehicle/AeroplaneController.h"
#include "platform/vehicle/LoopingSource.h"

namespace tp {

AudioSource* AeroplaneAudio::make_source(const AudioClipPtr& clip) {
    return add_looping_source(game_object(), clip, max_rolloff_distance);
}

void AeroplaneAudio::start() {
    engine_ = make_source(engine_sound);
    wind_ = make_source(wind_sound);
}

void AeroplaneAudio::MuteSound() {
    if (engine_) engine_->volume = 0.0f;
    if (wind_) wind_->volume = 0.0f;
}

void AeroplaneAudio::update() {
    if (!engine_ || !wind_) return;
    const AeroplaneController* plane = plane_.on(game_object());
    const float throttle = plane ? plane->throttle() : 0.0f;
    const float speed = plane ? plane->speed() : 0.0f;
    const float speed_share =
        speed_for_full_wind > 0.0f ? std::clamp(speed / speed_for_full_wind, 0.0f, 1.0f) : 0.0f;
    // With the defaults, full throttle at 30 units/s gives 0.4 + 1.6 + 0.6 * 0.5 = 2.3, above
    // engine_max_pitch.
    engine_->pitch = engine_min_pitch + (engine_max_pitch - engine_min_pitch) * throttle +
                     engine_fly_by_pitch * speed_share;
    engine_->volume = engine_master_volume * (0.3f + 0.7f * throttle);
    // Uses the raw speed, so the pitch keeps rising after the volume has levelled off.
    wind_->pitch = wind_base_pitch + wind_pitch_per_speed * speed;
    wind_->volume = wind_master_volume * speed_share;
}

}  // namespace tp
