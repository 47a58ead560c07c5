// GameplaySession: what the gameplay controller's parts (the fuel tank, the video offers, the
// driving buttons) need from the drive they belong to. The controller is the session; it makes
// each part on its own object on first use and hands it this view.
// Depends on: nothing beyond the types named. Limits: valid while the controller lives, which
// outlives its parts (they sit on its object).
#pragma once

namespace tp {
class GameObject;
}

namespace game {

class ControlsSwitcher;
class policeSirens;

class GameplaySession {
public:
    // The driven car, its mode switcher and its lights and siren; each may be null.
    virtual tp::GameObject* driven_car() const = 0;
    virtual ControlsSwitcher* switcher() const = 0;
    virtual game::policeSirens* sirens() const = 0;
    // A panel over the drive (the car panel, the video offer) holds the fuel countdown.
    virtual bool countdown_held() const = 0;
    // The drive stops behind a window (HUD hidden, car held, an interstitial) or goes on again.
    virtual void hold_drive() = 0;
    virtual void resume_drive() = 0;
    virtual void play_click() = 0;

protected:
    ~GameplaySession() = default;
};

}  // namespace game
