/*
 * Ramps one intensity up or down and feeds it to the exhausts' alpha and the sound's volume.
 * starto() only flips the direction; update() does the moving, so a flip in mid-fade turns back
 * from the present value.
 */
#include "vehicles/turbines.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Rendering.h"

namespace game {

void turbines::starto() {
    fire = !fire;
    // Switching off works by fading: the exhausts stay shown.
    if (l) l->game_object().set_active(true);
    if (r) r->game_object().set_active(true);
}

void turbines::update() {
    const float dt = time().delta_time;
    // The limit is tested before the step, so col can pass 1 by less than one step: under 0.01 at
    // speed 0.5 and 0.02 s frames.
    if (fire && col < 1.0f) col += dt * speed;
    if (!fire && col > 0.0f) col -= dt * speed;

    if (r) {
        r->start_color = tcol;
    } else if (!missing_r_logged_) {
        missing_r_logged_ = true;
        tp::log("turbines: no right exhaust set on " + game_object().name);
    }
    if (l) l->start_color = tcol;
    tcol.a = col;

    if (audi) {
        audi->volume = col - nitro;
    } else if (!missing_audi_logged_) {
        missing_audi_logged_ = true;
        tp::log("turbines: no turbine sound set on " + game_object().name);
    }
}

}  // namespace game
