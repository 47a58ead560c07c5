// VideoOffers: the gameplay session's video offer panel. It opens for the double-fuel video
// (game time stops while it is open) or for a car video, closes (clearing the car and fuel
// markers), and starts a rewarded video with the markers of the reward it is for.
// It sits on the gameplay controller's object, which keeps the offer operations and hands them on.
// Depends on: platform core and ui, the rewards' markers (game/Rewards.h), the advert manager.
// Limits: the widgets are set by the scene builder; one left unset is skipped.
#pragma once

#include "platform/core/Component.h"

namespace tp {
class GameObject;
class Text;
}  // namespace tp

namespace game {

class VideoOffers : public tp::Component {
public:
    tp::GameObject* VideoADPanel = nullptr;
    tp::Text* VideoAdFor = nullptr;
    tp::GameObject* WatchAdBtn = nullptr;

    void OpenVideoPanelFuel();
    void OpenVideoPanelCar();
    void CloseVideoPanel();
    // Writes the reward markers (1 for the reward the video is for), then shows the video.
    void show_video_for(int car, int fuel, int coins);
};

}  // namespace game
