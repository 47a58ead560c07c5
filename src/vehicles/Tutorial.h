// Tutorial: the first drive's walk through the HUD controls: eight hints, one at a time, each with
// a marker at the control it explains, waitTime seconds of game time each. At the end it writes
// "Tutorial" = 1 so the gameplay controller never shows it again.
// Depends on: platform core/ui, the store (game/PersistentKeys.h).
// Limits: the hints do not wait for the player; a pause (time scale 0) holds the current one.
// Leaving the scene early leaves "Tutorial" at 0, so the walk runs again next drive.
#pragma once

#include "platform/core/Component.h"

namespace tp {
class GameObject;
class Text;
}  // namespace tp

namespace game {

class Tutorial : public tp::Component {
public:
    tp::GameObject* Gas = nullptr;
    tp::GameObject* Brake = nullptr;
    tp::GameObject* Steer = nullptr;
    tp::GameObject* Fly = nullptr;
    tp::GameObject* Boost = nullptr;
    tp::GameObject* Cam = nullptr;
    tp::GameObject* Garag = nullptr;
    tp::GameObject* Reset = nullptr;
    tp::GameObject* TextObj = nullptr;
    tp::Text* text = nullptr;
    const float waitTime = 3.0f;  // seconds of game time per hint

    void start() override;
    tp::Routine ShowTutorial();

    int step() const { return step_; }  // 0 before the first hint, 9 once done

private:
    int step_ = 0;
};

}  // namespace game
