// DriveEvents: what the driven vehicle's components tell the drive they are part of. The gameplay
// controller answers them (the pickup sound, the HUD's coin glow, the siren icon, the respawn); the
// vehicle components set no HUD widget themselves. The controller registers itself in the engine's
// run state while its scene is loaded; without one the events go nowhere.
// Depends on: core (Engine). Limits: main thread only; one listener at a time.
#pragma once

namespace tp {
class Engine;
class GameObject;
}  // namespace tp

namespace game {

class DriveEvents {
public:
    virtual void on_coin_taken() = 0;
    // The glow of a taken coin grows: stage 2, then 3 (the first shows with the pickup).
    virtual void on_coin_glow(int stage) = 0;
    virtual void on_coin_glow_over() = 0;
    virtual void on_fell_into_water() = 0;
    virtual void on_siren_switched(bool on) = 0;
    // The vehicle being driven, or nullptr.
    virtual tp::GameObject* driven_vehicle() const = 0;

    // The listener of this engine's drive, or nullptr.
    static DriveEvents* of(tp::Engine& engine);
    static void attach(tp::Engine& engine, DriveEvents& listener);
    static void detach(tp::Engine& engine, const DriveEvents& listener);

protected:
    ~DriveEvents() = default;
};

}  // namespace game
