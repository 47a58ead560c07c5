// AdmobTestCall: the developer panel for adverts. Its buttons forward to the live AdmobManager;
// SceneLoad loads the scene named sceneToLoad. The panel lives across scene loads and is opened and
// closed in any scene with the developer key (F9). A second copy removes itself.
// Depends on: AdmobManager, the scene list (scenes/Scenes.h). Limits: a developer tool; it changes
// no persistent key itself.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Input.h"

namespace tp {
class GameObject;
}

namespace game {

class AdmobTestCall : public tp::Component {
public:
    static constexpr const char* kDeveloperKey = "F9";

    std::string sceneToLoad;
    tp::GameObject* panel = nullptr;  // the buttons, hidden until the developer key opens them

    void awake() override;
    void update() override;
    void on_destroy() override;

    void LoadInterstitial();
    void ShowInterstitial();
    void LoadBanner();
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void ShowRewardedVideo();
    void LoadRewardedBasedVideo();
    void SceneLoad();

private:
    tp::InputId developer_key_;  // the key's id, found on first use
    bool duplicate_ = false;
};

}  // namespace game
