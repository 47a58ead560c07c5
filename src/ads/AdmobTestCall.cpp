/*
 * Runs a panel of advert test buttons, each press looking up the live advert manager afresh and
 * passing the call on. With no manager the press only leaves a log line.
 */
#include "ads/AdmobTestCall.h"

#include "ads/AdmobManager.h"
#include "game/RunSingleton.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace game {
namespace {
AdmobManager* manager(const tp::Component& c) {
    AdmobManager* m = AdmobManager::of(c);
    if (!m) tp::log("AdmobTestCall: no advert manager");
    return m;
}
}  // namespace

void AdmobTestCall::awake() {
    duplicate_ = !claim_run_instance(*this);
}

// A duplicate copy must not react, or one key press would toggle twice. The key's id is looked up
// again on later frames while it still tests false.
void AdmobTestCall::update() {
    if (duplicate_ || !panel) return;
    if (!developer_key_) developer_key_ = engine().input().id(kDeveloperKey);
    if (engine().input().key_down(developer_key_)) panel->set_active(!panel->active_self());
}

// Only the copy that holds the run's claim gives it up; a duplicate going away must leave the
// first copy's claim in place.
void AdmobTestCall::on_destroy() {
    if (!duplicate_) clear_run_instance(*this);
}

void AdmobTestCall::LoadInterstitial() {
    if (auto* m = manager(*this)) m->RequestInterstitial(false);
}
void AdmobTestCall::ShowInterstitial() {
    if (auto* m = manager(*this)) m->ShowInterstitial();
}
void AdmobTestCall::LoadBanner() {
    if (auto* m = manager(*this)) m->RequestBanner();
}
void AdmobTestCall::ShowBanner() {
    if (auto* m = manager(*this)) m->ShowBannerAd();
}
void AdmobTestCall::HideBanner() {
    if (auto* m = manager(*this)) m->HideBannerAd();
}
void AdmobTestCall::DestroyBanner() {
    if (auto* m = manager(*this)) m->DestroyBannerAd();
}
void AdmobTestCall::ShowRewardedVideo() {
    if (auto* m = manager(*this)) m->ShowRewardBasedVideo();
}
// Rewarded videos load themselves at start-up and after each show; this button loads nothing.
void AdmobTestCall::LoadRewardedBasedVideo() {}

void AdmobTestCall::SceneLoad() {
    engine().scenes().load_scene(sceneToLoad);
}

}  // namespace game
