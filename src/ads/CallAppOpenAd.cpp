/*
 * Gives the manager its SDK and unit id before the first load, then asks for a show on each
 * resume; a duplicate does neither, and leaves the run instance's claim alone when it is
 * destroyed.
 */
#include "ads/CallAppOpenAd.h"

#include "game/GameServices.h"
#include "game/RunSingleton.h"
#include "platform/core/GameObject.h"

namespace game {

void CallAppOpenAd::awake() {
    duplicate_ = !claim_run_instance(*this);
}

void CallAppOpenAd::start() {
    if (duplicate_) return;
    auto& manager = AppOpenAdManager::of(engine());
    manager.use(engine().services().ads, settings(*this).ads.app_open_id);
    manager.LoadAd();
}

void CallAppOpenAd::on_application_pause(bool paused) {
    if (duplicate_ || paused) return;
    AppOpenAdManager::of(engine()).ShowAdIfAvailable();
}

void CallAppOpenAd::on_destroy() {
    if (!duplicate_) clear_run_instance(*this);
}

}  // namespace game
