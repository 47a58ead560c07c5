// policeSirens: a player vehicle's police light bar and siren. While the siren is on, each flare
// toggles between dark and lit after its own delay (chosen by the vehicle's number, vehicleID 1 to
// 6) and the whole set is re-armed each time the last flare has toggled. The HUD's siren button
// (AlarmSet) switches lights and sound off and on together.
// Depends on: platform render (LightFlare), audio (AudioSource on the same object), the drive's
// DriveEvents (told when the siren goes off or on; tested before use).
// Limits: the timing records are made at creation, one per flare; flares added to Sirens later
// get no record and never blink. Blinking runs on the scaled frame time, so it freezes at time
// scale 0.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Inspect.h"

namespace tp {
class AudioSource;
class LightFlare;
}  // namespace tp

namespace game {

class SirenTiming {
public:
    bool enabled() const { return enabled_; }
    void set_enabled(bool on) { enabled_ = on; }
    float timer() const { return timer_; }
    void set_timer(float seconds) { timer_ = seconds; }

private:
    bool enabled_ = false;
    float timer_ = 0.0f;  // seconds left until the flare toggles
};

class policeSirens : public tp::Component, public tp::Inspectable {
public:
    static constexpr double kSoundDelay = 1.0;  // seconds from switching on to the sound

    bool moop_enabled = true;
    int vehicleID = 0;
    float brightness = 0.5f;  // of a lit flare
    std::vector<tp::LightFlare*> Sirens;
    std::vector<SirenTiming> SirenTimer;
    tp::AudioSource* sirenAudio = nullptr;

    void awake() override;
    void on_enable() override;
    void update() override;

    void AlarmSet();
    void AlarmOn();
    void AlarmOff();
    void ToggleSirens();
    void SirenCounterReset(bool init);
    void setLightState(bool state);

    // The delay of flare `index` for vehicleID `id`, or a negative value when the id has no row.
    static float delay_for(int id, size_t index);

    void inspect(std::vector<tp::StateField>& out) const override;

private:
    void play_sound_later();
};

}  // namespace game
