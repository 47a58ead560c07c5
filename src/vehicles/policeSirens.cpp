/*
 * Blinks a vehicle's flares from countdown records that share their index with Sirens, and sounds
 * the siren through a delayed routine. awake makes and arms the records; update counts them down,
 * toggles the flares and re-arms the set. moop_enabled gates both blinking and sound, and the
 * switching methods differ in whether they change it, the lights or the sound alone.
 */
#include "vehicles/policeSirens.h"

#include <algorithm>

#include "game/DriveEvents.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/render/Rendering.h"

namespace game {

// Seconds from arming to toggling; 0 toggles on the next update. For id 5, index 1 gives 0, index
// 4 gives 0.15 and index 5 gives 0.25.
float policeSirens::delay_for(int id, size_t index) {
    switch (id) {
        case 1: return 0.2f;
        case 2: return 0.15f;
        case 3:
        case 4: return index < 2 ? 0.0f : 0.35f;
        case 5: return index < 2 ? 0.0f : index < 5 ? 0.15f : 0.25f;
        case 6: return index < 2 ? 0.0f : index < 5 ? 0.25f : 0.5f;
        default: return -1.0f;
    }
}

void policeSirens::awake() {
    sirenAudio = game_object().get_component<tp::AudioSource>();
    SirenCounterReset(true);
    play_sound_later();
}

// A car shown again (switched back to in the car panel) sounds again as it did when first shown;
// hiding it stopped the sound.
void policeSirens::on_enable() {
    if (moop_enabled) play_sound_later();
}

void policeSirens::SirenCounterReset(bool init) {
    for (size_t i = 0; i < Sirens.size(); ++i) {
        if (init) SirenTimer.emplace_back();
        if (i >= SirenTimer.size()) break;  // a flare added after creation has no record
        SirenTimer[i].set_enabled(true);
        if (const float d = delay_for(vehicleID, i); d >= 0.0f) SirenTimer[i].set_timer(d);
    }
}

void policeSirens::update() {
    if (!moop_enabled) return;
    const float dt = time().delta_time;
    const size_t n = std::min(Sirens.size(), SirenTimer.size());
    for (size_t i = 0; i < n; ++i) {
        SirenTiming& rec = SirenTimer[i];
        if (rec.enabled()) rec.set_timer(rec.timer() - dt);
        if (rec.timer() <= 0.0f && rec.enabled()) {
            // Disarm before the reset: the reset re-enables this record too, and the reverse order
            // would leave the last flare disarmed and end the cycle.
            rec.set_enabled(false);
            if (i == Sirens.size() - 1) SirenCounterReset(false);
            if (tp::LightFlare* flare = Sirens[i]) flare->brightness = flare->brightness > 0.0f ? 0.0f : brightness;
        }
    }
}

void policeSirens::play_sound_later() {
    // Repeated calls leave a single pending start, timed from the latest call.
    stop_all_routines();
    // The sound's delay runs on the audio clock, which a paused game does not stop.
    start_routine([](policeSirens* self) -> tp::Routine {
        // self is a parameter because the coroutine frame keeps parameters, while a capture would
        // die with the temporary lambda. The siren may be switched during the wait, so its state
        // is tested afterwards.
        co_await tp::wait_real_seconds(kSoundDelay);
        if (self->moop_enabled && self->sirenAudio && self->sirenAudio->enabled()) self->sirenAudio->play();
    }(this));
}

void policeSirens::AlarmSet() {
    if (moop_enabled) {
        moop_enabled = false;
        stop_all_routines();
        if (sirenAudio) {
            sirenAudio->stop();
            sirenAudio->set_enabled(false);
        }
        if (DriveEvents* drive = DriveEvents::of(engine())) drive->on_siren_switched(false);
        for (tp::LightFlare* f : Sirens)
            if (f) f->game_object().set_active(false);
    } else {
        moop_enabled = true;
        // Enabled first, since the routine plays nothing on a disabled source.
        if (sirenAudio) sirenAudio->set_enabled(true);
        play_sound_later();
        if (DriveEvents* drive = DriveEvents::of(engine())) drive->on_siren_switched(true);
        for (tp::LightFlare* f : Sirens)
            if (f) f->game_object().set_active(true);
    }
}

// Silences the sound alone: moop_enabled stays true, so the flares blink on and AlarmOn can bring
// the sound back.
void policeSirens::AlarmOff() {
    if (!moop_enabled) return;
    stop_all_routines();
    if (sirenAudio) {
        sirenAudio->stop();
        sirenAudio->set_enabled(false);
    }
}

void policeSirens::AlarmOn() {
    if (!moop_enabled) return;
    if (sirenAudio) sirenAudio->set_enabled(true);
    play_sound_later();
}

void policeSirens::setLightState(bool state) {
    for (tp::LightFlare* f : Sirens)
        if (f) f->set_enabled(state);
}

void policeSirens::ToggleSirens() {
    moop_enabled = !moop_enabled;
    setLightState(moop_enabled);
    // Drops a delayed start still pending, which would otherwise play the sound again after the
    // immediate play below.
    stop_all_routines();
    if (sirenAudio) {
        sirenAudio->set_enabled(moop_enabled);
        if (moop_enabled)
            sirenAudio->play();
        else
            sirenAudio->stop();
    }
}

void policeSirens::inspect(std::vector<tp::StateField>& out) const {
    out.push_back({"siren", moop_enabled ? "1" : "0"});
    out.push_back({"vehicleID", std::to_string(vehicleID)});
}

}  // namespace game
