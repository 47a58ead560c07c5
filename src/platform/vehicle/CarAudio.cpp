/*
 * Each update first checks the camera's distance to decide whether the four engine loops should
 * exist, then mixes them from the car's revs and throttle. Starting, mixing and stopping share the
 * four source pointers, and low_accel_ alone tells whether the set is running, so all four must be
 * made and cleared together. Loops started in an update get their volume and pitch in that same
 * call.
 */
#include "platform/vehicle/CarAudio.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/LoopingSource.h"

namespace tp {

void CarAudio::MuteSound() {
    for (AudioSource* s : {low_accel_, high_accel_, low_decel_, high_decel_})
        if (s) s->volume = 0.0f;
}

AudioSource* CarAudio::make_source(const AudioClipPtr& clip) {
    return add_looping_source(game_object(), clip, max_rolloff_distance);
}

void CarAudio::start_sound() {
    low_accel_ = make_source(low_accel_clip);
    low_decel_ = make_source(low_decel_clip);
    high_accel_ = make_source(high_accel_clip);
    high_decel_ = make_source(high_decel_clip);
}

// Goes through the addresses of the members so each is nulled as well as destroyed; a repeated
// call does nothing.
void CarAudio::stop_sound() {
    for (AudioSource** s : {&low_accel_, &low_decel_, &high_accel_, &high_decel_}) {
        if (!*s) continue;
        (*s)->stop();
        (*s)->destroy();
        *s = nullptr;
    }
}

void CarAudio::update() {
    if (!camera) {
        if (!missing_camera_logged_) {
            missing_camera_logged_ = true;
            log("CarAudio on " + game_object().name + " has no camera: engine sound off");
        }
        stop_sound();
        return;
    }
    const float distance = glm::length(camera->transform().position() - transform().position());
    // At exactly max_rolloff_distance neither test passes, so the current state holds.
    if (!sounds_running() && distance < max_rolloff_distance) start_sound();
    if (sounds_running() && distance > max_rolloff_distance) stop_sound();
    if (!sounds_running()) return;

    // Without a controller, revs and throttle are 0: only low_decel_ is heard, at the lowest
    // pitch.
    const CarController* car = car_.on(game_object());
    const float revs = car ? car->revs() : 0.0f;
    const float accel = car ? std::clamp(car->accel_input(), 0.0f, 1.0f) : 0.0f;
    const float pitch = (lowest_pitch + (highest_pitch - lowest_pitch) * revs) * pitch_multiplier;
    // Equal-power style blends: the high-revs pair takes over as the revs rise, the accelerating
    // pair as the throttle opens.
    float high = std::clamp((revs - 0.2f) / 0.6f, 0.0f, 1.0f);
    // Taken before high is reshaped: at revs 0.5 both start at 0.5 and end at 0.75.
    float low = 1.0f - high;
    high = 1.0f - (1.0f - high) * (1.0f - high);
    low = 1.0f - (1.0f - low) * (1.0f - low);
    const float on = 1.0f - (1.0f - accel) * (1.0f - accel);
    // A plain remainder: throttle 0.5 gives on 0.75, off 0.25.
    const float off = 1.0f - on;
    low_accel_->volume = low * on * volume;
    low_decel_->volume = low * off * volume;
    high_accel_->volume = high * on * volume;
    high_decel_->volume = high * off * volume;
    for (AudioSource* s : {low_accel_, low_decel_, high_accel_, high_decel_}) {
        s->pitch = pitch;
        s->max_distance = max_rolloff_distance;
    }
}

void CarAudio::on_destroy() {
    // Our sources die with the object; alone, this component takes them with it.
    if (!game_object().destroyed()) stop_sound();
    // Needed when stop_sound() was skipped, so no pointer outlives its source.
    low_accel_ = low_decel_ = high_accel_ = high_decel_ = nullptr;
}

}  // namespace tp
