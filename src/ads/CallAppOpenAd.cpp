#include "ads/CallAppOpenAd.h"

#include "flow/GameServices.h"
#include "platform/core/GameObject.h"

namespace game {

void CallAppOpenAd::awake() {
    if (Instance && Instance != this) {
        duplicate_ = true;
        game_object().destroy();
        return;
    }
    Instance = this;
    game_object().dont_destroy_on_load();
}

void CallAppOpenAd::start() {
    if (duplicate_) return;
    auto& manager = AppOpenAdManager::Instance();
    manager.use(engine().services().ads, settings(*this).ads.app_open_id);
    manager.LoadAd();
}

void CallAppOpenAd::on_application_pause(bool paused) {
    if (duplicate_ || paused) return;
    AppOpenAdManager::Instance().ShowAdIfAvailable();
}

void CallAppOpenAd::on_destroy() {
    if (Instance == this) Instance = nullptr;
}

}  // namespace game
