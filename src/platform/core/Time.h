// Time: the clocks a frame sees. The host owns and advances them; nothing reads a system clock.
// Game time advances with the time scale; real time does not. Times are seconds.
#pragma once

namespace tp {

struct Time {
    double time = 0.0;                // game seconds since start (scaled)
    double real_time = 0.0;           // real seconds since start (unscaled)
    float time_scale = 1.0f;          // 0 pauses game time
    float delta_time = 0.0f;          // game seconds of this frame
    float unscaled_delta_time = 0.0f; // real seconds of this frame
    float smooth_delta_time = 0.0f;   // real frame time, smoothed over recent frames
    float fixed_delta_time = 0.02f;   // game seconds of one physics step (50 Hz)
    // At most this many physics steps in one frame: one second of game time, the longest frame the
    // runner takes. Beyond it the backlog is dropped, so a stall (a phone waking up, a tab coming
    // back) does not turn into a burst of steps that makes the next frame late too.
    int max_fixed_steps_per_frame = 50;
    long frame_count = 0;
};

// Two clock readings closer than this count as the same instant: 1/60 s frames never add up exactly.
inline constexpr double kTimeEpsilon = 1e-6;

}  // namespace tp
