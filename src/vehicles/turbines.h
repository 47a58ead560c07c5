// turbines: the aeroplane's jet exhaust. starto() (a scene control) switches it on or off; each
// frame the intensity `col` moves towards 1 (on) or 0 (off) at `speed` per second, is handed to the
// exhaust particles as the alpha of their start colour (one frame later), and sets the turbine
// sound's volume to `col` - `nitro`.
// Depends on: platform core, render ParticleSystem, audio AudioSource.
// Limits: `r` and `audi` are needed; `l` may be missing. A missing `r` or `audi` skips its step
// (one log line each). `col` is not clamped and may end slightly past 0 or 1.
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/Widget.h"

namespace tp {
class AudioSource;
class ParticleSystem;
}  // namespace tp

namespace game {

class turbines : public tp::Component {
public:
    tp::Color tcol{0, 0, 0, 0};       // start colour handed to the exhaust particles
    tp::ParticleSystem* l = nullptr;  // left exhaust; may be absent
    tp::ParticleSystem* r = nullptr;  // right exhaust
    float col = 0.0f;                 // intensity, 0 off .. about 1 full
    float speed = 0.0f;               // intensity change per second
    bool fire = false;
    tp::AudioSource* audi = nullptr;  // the turbine sound
    float nitro = 0.0f;               // subtracted from the intensity to give the volume

    void starto();
    void update() override;

private:
    bool missing_r_logged_ = false;
    bool missing_audi_logged_ = false;
};

}  // namespace game
