/*
 * Runs the cycle of one app-open advert: a load fills ad and loadTime, a show puts the handlers on
 * it, and its dismissal or a failed presentation drops it and loads the next. A failed load
 * changes nothing and is not retried here. Callbacks carry a handle from self_, which detach()
 * renews, so answers meant for an earlier SDK have no effect.
 */
#include "ads/AppOpenAdManager.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace game {

AppOpenAdManager& AppOpenAdManager::of(tp::Engine& engine) {
    return engine.run_state<AppOpenAdManager>();
}

void AppOpenAdManager::use(tp::AdSdk* sdk, std::string unit_id) {
    // Passing sdk_ itself satisfies the guard in detach(), so a change of SDK always clears the
    // old state.
    if (sdk != sdk_) detach(sdk_);
    sdk_ = sdk;
    AD_UNIT_ID = std::move(unit_id);
}

void AppOpenAdManager::detach(tp::AdSdk* sdk) {
    // A caller whose SDK is not the current one must not wipe what the current one loaded.
    if (sdk != sdk_) return;
    sdk_ = nullptr;
    ad.reset();
    subscribed_.reset();
    isShowingAd = false;
    self_.renew();
}

bool AppOpenAdManager::IsAdAvailable() const {
    if (!ad) return false;
    // Fractional hours: 3 h 59 min counts as about 3.98 and passes, exactly 4 h does not.
    const std::chrono::duration<double, std::ratio<3600>> age = now_utc() - loadTime;
    return age.count() < kFreshHours;
}

void AppOpenAdManager::LoadAd() {
    if (!sdk_) {
        tp::log("AppOpenAdManager: no advertising SDK; app-open load skipped");
        return;
    }
    sdk_->load_app_open(
        AD_UNIT_ID, tp::ScreenOrientation::Landscape, tp::AdRequest{},
        [this, self = self_.handle(this)](std::shared_ptr<tp::AppOpenAd> loaded,
                                          std::optional<tp::AdError> error) {
            // Must come first: after a renewal the members belong to another SDK's cycle.
            if (!self.valid()) return;
            if (error || !loaded) {
                tp::log("Failed to load the ad. (reason: " + (error ? error->message : "") + ")");
                return;
            }
            ad = std::move(loaded);
            loadTime = now_utc();
        });
}

void AppOpenAdManager::ShowAdIfAvailable() {
    if (!IsAdAvailable() || isShowingAd) return;
    if (subscribed_.lock() != ad) {  // one set of handlers per advert, however often it is asked for
        subscribed_ = ad;
        auto live = [self = self_.handle(this)] { return self.valid(); };
        ad->on_ad_did_dismiss.subscribe([this, live] {
            if (live()) HandleAdDidDismissFullScreenContent();
        });
        ad->on_ad_failed_to_present.subscribe([this, live](const tp::AdError& e) {
            if (live()) HandleAdFailedToPresentFullScreenContent(e);
        });
        ad->on_ad_did_present.subscribe([this, live] {
            if (live()) HandleAdDidPresentFullScreenContent();
        });
        ad->on_ad_did_record_impression.subscribe([this, live] {
            if (live()) HandleAdDidRecordImpression();
        });
        ad->on_paid_event.subscribe([this, live](const tp::AdValue& v) {
            if (live()) HandlePaidEvent(v);
        });
    }
    ad->show();
}

void AppOpenAdManager::HandleAdDidDismissFullScreenContent() {
    tp::log("Closed app open ad");
    // Dropped before LoadAd(), so a failed load leaves no used advert to show.
    ad.reset();
    isShowingAd = false;
    LoadAd();
}

void AppOpenAdManager::HandleAdFailedToPresentFullScreenContent(const tp::AdError& error) {
    tp::log("Failed to present the ad (reason: " + error.message + ")");
    ad.reset();
    LoadAd();
}

void AppOpenAdManager::HandleAdDidPresentFullScreenContent() {
    tp::log("Displayed app open ad");
    isShowingAd = true;
}

void AppOpenAdManager::HandleAdDidRecordImpression() {
    tp::log("Recorded ad impression");
}

void AppOpenAdManager::HandlePaidEvent(const tp::AdValue& value) {
    tp::log("Received paid event. (currency: " + value.currency_code +
            ", value: " + std::to_string(value.value));
}

}  // namespace game
