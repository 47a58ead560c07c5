/*
 * Requests, shows and replaces interstitials, banners, rewarded videos and rewarded interstitials,
 * with three slots for each kind, and passes earned rewards on. Each kind keeps a current slot
 * number that decides where the next request goes, while the show methods search the slots from 0
 * upwards. A request gets an ad from the SDK, ties its events to handlers here and loads it; some
 * failure handlers move the slot number on. configure must run before start, because start sends
 * the first requests with the ids held at that moment. Both rewarded kinds end in the same
 * dispatch to Rewards.
 */
#include "ads/AdmobManager.h"

#include <cmath>
#include <utility>

#include "game/GameServices.h"
#include "game/PersistentKeys.h"
#include "game/Rewards.h"
#include "game/RunSingleton.h"
#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace game {

AdmobManager* AdmobManager::of(tp::Engine& engine) {
    return run_instance<AdmobManager>(engine);
}

namespace {
bool valid_slot(int slot) {
    return slot >= 0 && slot <= 2;
}
// Steps 0 to 1, 1 to 2 and 2 back to 0, as (2 + 1) % 3 is 0. A number outside the range comes back
// unchanged, so it is still caught by the slot checks instead of being turned into a valid slot.
int next_slot(int slot) {
    return valid_slot(slot) ? (slot + 1) % 3 : slot;
}

// The field of slot 0, 1 or 2; nullptr for another index.
template <class T>
T* pick(int slot, T& slot0, T& slot1, T& slot2) {
    // The assert's result doubles as the condition, so a bad index ends in nullptr. Callers that
    // dereference the result at once must have checked the index beforehand.
    if (!TP_ASSERT(valid_slot(slot), "advert slot " + std::to_string(slot) + " is not 0, 1 or 2"))
        return nullptr;
    return slot == 0 ? &slot0 : slot == 1 ? &slot1 : &slot2;
}

// A handler that calls `method` on the manager, and does nothing once the manager has gone.
template <class... Args>
std::function<void(Args...)> guarded(tp::Handle<AdmobManager> self,
                                     void (AdmobManager::*method)(const Args&...)) {
    // The handle is captured instead of a raw pointer and resolved at every call, because an ad's
    // events can arrive after the manager has been destroyed.
    return [self, method](Args... args) {
        if (AdmobManager* alive = self.get()) (alive->*method)(args...);
    };
}

// The events interstitials, banners and rewarded videos have in common, and their handlers.
struct LoadShowHandlers {
    // The handler sets below are filled in by position, and three of these members have the same
    // type. Swapping two of them still compiles but sends events to the wrong handler.
    void (AdmobManager::*loaded)();
    void (AdmobManager::*failed_to_load)(const tp::AdError&);
    void (AdmobManager::*opening)();
    void (AdmobManager::*closed)();
};

// Works for any ad type that has these four events. Each call adds another set of handlers, so it
// should run once per ad.
template <class Ad>
void subscribe_load_show(Ad& ad, tp::Handle<AdmobManager> self, const LoadShowHandlers& h) {
    ad.on_ad_loaded.subscribe(guarded(self, h.loaded));
    ad.on_ad_failed_to_load.subscribe(guarded(self, h.failed_to_load));
    ad.on_ad_opening.subscribe(guarded(self, h.opening));
    ad.on_ad_closed.subscribe(guarded(self, h.closed));
}

// A reward handler that calls `method` once per shown advert, however often the SDK reports the
// reward; each later report is logged as `repeat_log` when one is given. Its copies share the
// flag, as the event's delivery works on a copy of its handlers.
std::function<void(tp::AdReward)> reward_once(tp::Handle<AdmobManager> self,
                                              void (AdmobManager::*method)(const tp::AdReward&),
                                              const char* repeat_log) {
    auto granted = std::make_shared<bool>(false);
    return [self, method, granted, repeat_log](tp::AdReward reward) {
        AdmobManager* alive = self.get();
        if (!alive) return;
        // exchange sets the flag and returns its old value: the first report sees false and goes
        // on, the second sees true and stops. The flag is set before the method runs, so a report
        // arriving while the reward is being paid is dropped too.
        if (std::exchange(*granted, true)) {
            if (repeat_log) tp::log(repeat_log);
            return;
        }
        (alive->*method)(reward);
    };
}
}  // namespace

tp::AdSize banner_sdk_size(BannerAdSizes size) {
    switch (size) {
        case BannerAdSizes::StandardBanner_320x50:
            return tp::AdSize::banner();
        case BannerAdSizes::LargeBanner_320x100:
            return tp::AdSize{320, 100, false};
        case BannerAdSizes::IABMediumRectangle_300x250:
            return tp::AdSize::medium_rectangle();
        case BannerAdSizes::IABBanner_468x60:
            return tp::AdSize::iab_banner();
        case BannerAdSizes::Leaderboard_728x90:
            return tp::AdSize::leaderboard();
        case BannerAdSizes::SmartBanner:
            return tp::AdSize::smart_banner();
    }
    // Reached only when the value matches no enumerator; it then gets the same size as the
    // standard banner.
    return tp::AdSize::banner();
}

// Only stores the settings. The ids are read when a request is made, so an ad that already exists
// keeps the id it was created with.
void AdmobManager::configure(const tp::AdSettings& ads) {
    ANDROID_BannerId0 = ads.banner_ids[0];
    ANDROID_BannerId1 = ads.banner_ids[1];
    ANDROID_BannerId2 = ads.banner_ids[2];
    ANDROID_InterstitialId0 = ads.interstitial_ids[0];
    ANDROID_InterstitialId1 = ads.interstitial_ids[1];
    ANDROID_InterstitialId2 = ads.interstitial_ids[2];
    ANDROID_RewardedIdMy0 = ads.rewarded_ids[0];
    ANDROID_RewardedIdMy1 = ads.rewarded_ids[1];
    ANDROID_RewardedIdMy2 = ads.rewarded_ids[2];
    ANDROID_RewardedInterstitialId0 = ads.rewarded_interstitial_ids[0];
    ANDROID_RewardedInterstitialId1 = ads.rewarded_interstitial_ids[1];
    ANDROID_RewardedInterstitialId2 = ads.rewarded_interstitial_ids[2];
    testAds = ads.test_ads;
    loadBannerInStart = ads.load_banner_in_start;
    // The range is checked before the cast so that the enum never receives a number without a case
    // in banner_sdk_size. With 6 or -1 the field keeps its earlier value and the problem is
    // logged.
    if (ads.banner_size >= 0 && ads.banner_size <= 5) {
        bannerAdsize = static_cast<BannerAdSizes>(ads.banner_size);
    } else {
        tp::log("AdmobManager: banner_size " + std::to_string(ads.banner_size) +
                " is not 0 to 5; keeping StandardBanner_320x50");
    }
    if (auto position = tp::parse_ad_position(ads.banner_position)) {
        bannerAdPosition = *position;
    } else {
        tp::log("AdmobManager: banner_position \"" + ads.banner_position +
                "\" is not an anchor; keeping top");
    }
}

// ---- lifecycle ----

void AdmobManager::awake() {
    // A manager that fails to claim the run's instance is marked as a duplicate: start then
    // requests nothing, and on_destroy leaves the first manager's claim alone.
    duplicate_ = !claim_run_instance(*this);
}

void AdmobManager::start() {
    if (duplicate_) return;
    // Has to be read before the first request below, because npa_request copies it into the
    // request. With nothing stored it is 1.
    NpaValue = prefs(*this).get_int(keys::kNpa, 1);
    if (auto* ads = sdk()) ads->initialize([](tp::AdInitStatus) {});
    for (int slot = 0; slot < 3; ++slot) {
        // RequestInterstitial takes its slot from this member, not from an argument, so the loop
        // sets it each time. After the loop it stays at 2.
        intersNo = slot;
        RequestInterstitial(false);
    }
    // Needs both the stored preference and the setting. The preference counts as 0 when absent, so
    // no banner is requested here until something has stored 1.
    if (prefs(*this).get_int(keys::kYesCallpref, 0) == 1 && loadBannerInStart) RequestBanner();
    for (int slot = 0; slot < 3; ++slot) {
        rewardBasedVideoNo = slot;
        RequestRewardedVideo();
    }
    RequestRewardedInterstitialVideo();
}

void AdmobManager::on_destroy() {
    if (!duplicate_) clear_run_instance(*this);
}

// Can be null, so every request checks the result before using it.
tp::AdSdk* AdmobManager::sdk() const {
    return engine().services().ads;
}

tp::AdRequest AdmobManager::npa_request() const {
    tp::AdRequest request;
    request.extras["npa"] = std::to_string(NpaValue);
    return request;
}

// Returns the address of the slot's pointer, not the ad, so that a caller can replace the ad in
// place. The result is null for a bad slot number, while a good slot may still hold no ad.
std::shared_ptr<tp::InterstitialAd>* AdmobManager::interstitial_slot(int slot) {
    return pick(slot, interstitial0, interstitial1, interstitial2);
}
std::shared_ptr<tp::BannerView>* AdmobManager::banner_slot(int slot) {
    return pick(slot, bannerView0, bannerView1, bannerView2);
}
std::shared_ptr<tp::RewardedAd>* AdmobManager::rewarded_slot(int slot) {
    return pick(slot, rewardBasedVideo0, rewardBasedVideo1, rewardBasedVideo2);
}
std::shared_ptr<tp::RewardedInterstitialAd>* AdmobManager::rewarded_interstitial_slot(int slot) {
    return pick(slot, rewardedInterstitialAd0, rewardedInterstitialAd1, rewardedInterstitialAd2);
}

// ---- interstitials ----

void AdmobManager::RequestInterstitial(bool showInstantly) {
    auto* slot = interstitial_slot(intersNo);
    if (!slot) return;
    tp::log("<color=red>Request: </color> " + std::to_string(intersNo));
    // The old ad is destroyed and the slot emptied before the SDK is looked up, so without an SDK
    // the slot ends up empty instead of holding a destroyed ad.
    if (*slot) (*slot)->destroy();
    slot->reset();
    auto* ads = sdk();
    if (!ads) return;
    // The result can be dereferenced directly because interstitial_slot has already accepted the
    // same index.
    const std::string& id =
        *pick(intersNo, ANDROID_InterstitialId0, ANDROID_InterstitialId1, ANDROID_InterstitialId2);
    *slot = ads->create_interstitial(testAds ? std::string(kTestInterstitialId) : id);
    auto& ad = **slot;
    // Subscribing comes before load so that an event raised during the load call already finds its
    // handler.
    subscribe_load_show(
        ad, self(),
        {&AdmobManager::HandleInterstitialLoaded, &AdmobManager::HandleInterstitialFailedToLoad,
         &AdmobManager::HandleInterstitialOpened, &AdmobManager::HandleInterstitialClosed});
    ad.load(npa_request());
    if (showInstantly) ad.show();
}

// Shows the loaded interstitial with the lowest slot number: if slot 0 is not ready but 1 and 2
// are, slot 1 is used. When none is loaded, nothing is shown this time and a new ad is requested
// for the slot in intersNo.
void AdmobManager::ShowInterstitial() {
    tp::log("Interstitial");
    for (int slot = 0; slot < 3; ++slot) {
        auto& ad = *interstitial_slot(slot);
        if (ad && ad->is_loaded()) {
            tp::log("<color=red>Show: </color> " + std::to_string(slot));
            start_routine(slot == 0 ? wait_advert0() : slot == 1 ? wait_advert1() : wait_advert2());
            return;
        }
    }
    RequestInterstitial(false);
}

tp::Routine AdmobManager::wait_advert0() {
    return wait_advert(0);
}
tp::Routine AdmobManager::wait_advert1() {
    return wait_advert(1);
}
tp::Routine AdmobManager::wait_advert2() {
    return wait_advert(2);
}

// Runs on a fixed timeline, counted from the start: the loading panel appears at 0 s, the ad is
// shown at 2 s, the panel goes away at 3 s and the slot is requested again at 5 s. These times do
// not depend on the ad's own events.
tp::Routine AdmobManager::wait_advert(int slot) {
    set_loading_advert_panel(true);
    co_await tp::wait_real_seconds(2.0);
    // The slot is looked up again after the wait, since the ad may have been replaced or removed
    // in those two seconds.
    if (auto& ad = *interstitial_slot(slot)) ad->show();
    co_await tp::wait_real_seconds(1.0);
    set_loading_advert_panel(false);
    co_await tp::wait_real_seconds(2.0);
    // Set right before the request because other code can change intersNo during the waits. The
    // request destroys the ad just shown, so it must not be moved ahead of the show.
    intersNo = slot;
    RequestInterstitial(false);
}

void AdmobManager::set_loading_advert_panel(bool show) {
    // Both the receiver and its panel may be missing; the ad sequence then runs on without a
    // panel.
    const RewardReceiver* loaded = Rewards::of(engine()).receiver();
    if (tp::GameObject* panel = loaded ? loaded->advert_loading_panel() : nullptr) panel->set_active(show);
}

void AdmobManager::HandleInterstitialLoaded() {
    tp::log("HandleInterstitialLoaded event received");
}
// Does not retry or change intersNo, unlike the banner handler. The slot is filled again by a
// later request.
void AdmobManager::HandleInterstitialFailedToLoad(const tp::AdError&) {
    tp::log("HandleInterstitialFailedToLoad event received with message: ");
}
void AdmobManager::HandleInterstitialOpened() {
    tp::log("HandleInterstitialOpened event received");
}
// The replacement is not requested here but by wait_advert, on its timer.
void AdmobManager::HandleInterstitialClosed() {
    tp::log("HandleInterstitialClosed event received");
}

// ---- banners ----

std::string AdmobManager::banner_unit_id(int slot, bool allow_test) const {
    // The test id needs both the setting and the caller's permission; the custom-size overload
    // passes false and so uses the configured id. The slot must be valid, as the result of pick is
    // dereferenced unchecked.
    if (allow_test && testAds) return kTestBannerId;
    return *pick(slot, ANDROID_BannerId0, ANDROID_BannerId1, ANDROID_BannerId2);
}

// Holds the steps both banner overloads share, with only the creation left to the callback. True
// means that a banner was created and its load started, not that it has loaded.
bool AdmobManager::issue_banner(int slot,
                                const std::function<std::shared_ptr<tp::BannerView>(tp::AdSdk&)>& create) {
    auto* held = banner_slot(slot);
    if (!held) return false;
    if (*held) (*held)->destroy();
    auto* ads = sdk();
    if (!ads) return false;
    *held = create(*ads);
    auto& v = **held;
    subscribe_load_show(v, self(),
                        {&AdmobManager::HandleAdLoaded, &AdmobManager::HandleAdFailedToLoad,
                         &AdmobManager::HandleAdOpened, &AdmobManager::HandleAdClosed});
    v.load(npa_request());
    return true;
}

void AdmobManager::RequestBanner() {
    RequestBanner(banner_sdk_size(bannerAdsize), bannerAdPosition, false);
}

void AdmobManager::RequestBanner(glm::vec2 custom_BannerSize, glm::vec2 custom_BannerPos) {
    const int slot = bannerNo;
    // trunc drops the fraction towards zero, so 320.9 becomes 320 and a position of -1.5 becomes
    // -1.
    const tp::AdSize size{static_cast<int>(std::trunc(custom_BannerSize.x)),
                          static_cast<int>(std::trunc(custom_BannerSize.y)), false};
    issue_banner(slot, [&](tp::AdSdk& ads) {
        return ads.create_banner(banner_unit_id(slot, false), size,
                                 static_cast<int>(std::trunc(custom_BannerPos.x)),
                                 static_cast<int>(std::trunc(custom_BannerPos.y)));
    });
}

void AdmobManager::RequestBanner(tp::AdSize BannerSize, tp::AdPosition BannerPos, bool Hide) {
    // One copy of the number serves both the slot to fill and the unit id, so the two always
    // belong together.
    const int slot = bannerNo;
    const bool issued = issue_banner(slot, [&](tp::AdSdk& ads) {
        return ads.create_banner(banner_unit_id(slot, true), BannerSize, BannerPos);
    });
    if (issued && Hide) HideBannerAd();
}

namespace {
// Picks the lowest-numbered slot that holds a view, regardless of bannerNo: with slots 1 and 2
// filled, showing, hiding and destroying act on slot 1. The array holds pointers to the slots, so
// no ownership is copied.
template <class Slots>
tp::BannerView* first_view(Slots views) {
    for (auto* v : views)
        if (*v) return v->get();
    return nullptr;
}
}  // namespace

void AdmobManager::ShowBannerAd() {
    if (auto* v = first_view(std::array{&bannerView0, &bannerView1, &bannerView2})) v->show();
}
void AdmobManager::HideBannerAd() {
    tp::log("Banner Hidden");
    if (auto* v = first_view(std::array{&bannerView0, &bannerView1, &bannerView2})) v->hide();
}
void AdmobManager::DestroyBannerAd() {
    if (auto* v = first_view(std::array{&bannerView0, &bannerView1, &bannerView2})) v->destroy();
}

void AdmobManager::HandleAdLoaded() {
    tp::log("HandleAdLoaded event received ");
}
void AdmobManager::HandleAdFailedToLoad(const tp::AdError&) {
    tp::log("HandleFailedToReceiveAd event received with message: ");
    // The number moves first because RequestBanner reads it. A failure in slot 2 continues in slot
    // 0, and the new request uses the configured size and position even if the failed banner had
    // custom ones.
    bannerNo = next_slot(bannerNo);
    RequestBanner();
}
void AdmobManager::HandleAdOpened() {
    tp::log("HandleAdOpened event received");
}
void AdmobManager::HandleAdClosed() {
    tp::log("HandleAdClosed event received");
}

// ---- rewarded videos ----

void AdmobManager::RequestRewardedVideo() {
    tp::log("Request Reward");
    if (auto* slot = rewarded_slot(rewardBasedVideoNo)) {
        tp::log("<color=red>Rewarded Video Request: </color> " + std::to_string(rewardBasedVideoNo));
        if (auto* ads = sdk()) {
            const std::string& id = *pick(rewardBasedVideoNo, ANDROID_RewardedIdMy0, ANDROID_RewardedIdMy1,
                                          ANDROID_RewardedIdMy2);
            // The ad this replaces stays alive through its own subscriptions while it is on screen.
            *slot = ads->create_rewarded(testAds ? std::string(kTestRewardedId) : id);
            (*slot)->load(npa_request());
        }
    }
    // Called even when no new ad was created. The subscriber check inside keeps an ad that was
    // already in the slot from getting a second set of handlers.
    RegisterRewardEvents();
}

void AdmobManager::RegisterRewardEvents() {
    auto* slot = rewarded_slot(rewardBasedVideoNo);
    if (!slot || !*slot) return;
    auto& ad = **slot;
    if (ad.on_ad_loaded.subscriber_count() > 0) return;  // each ad is subscribed once
    subscribe_load_show(ad, self(),
                        {&AdmobManager::HandleRewardedAdLoaded, &AdmobManager::HandleRewardedAdFailedToLoad,
                         &AdmobManager::HandleRewardedAdOpening, &AdmobManager::HandleRewardedAdClosed});
    ad.on_ad_failed_to_show.subscribe(guarded(self(), &AdmobManager::HandleRewardedAdFailedToShow));
    // Each ad gets its own reward flag here, so a reward from one ad does not block the reward of
    // the next.
    ad.on_user_earned_reward.subscribe(
        reward_once(self(), &AdmobManager::HandleUserEarnedReward,
                    "AdmobManager: reward reported again for the same advert; ignored"));
}

void AdmobManager::ShowRewardBasedVideo() {
    // Stops only when a device is present and reports no connection; without a device object the
    // search goes ahead.
    if (auto* d = device(*this); d && !d->internet_reachable) return;
    for (int slot = 0; slot < 3; ++slot) {
        auto& ad = *rewarded_slot(slot);
        if (ad && ad->is_loaded()) {
            // Must be set before RequestRewardedVideo, which puts the replacement into the slot
            // this names, here the one just shown. As ad is a reference to that slot, it refers to
            // the replacement after the request.
            rewardBasedVideoNo = slot;
            ad->show();
            RequestRewardedVideo();
            tp::log("<color=red>Rewarded Video Show: </color> " + std::to_string(slot));
            return;
        }
    }
    // With no rewarded video loaded, a held rewarded interstitial is shown instead. If there is
    // none either, one is requested for a later attempt.
    if (!show_first_rewarded_interstitial()) RequestRewardedInterstitialVideo();
}

bool AdmobManager::IsVideoAdReady0() const {
    return rewardBasedVideo0 && rewardBasedVideo0->is_loaded();
}
bool AdmobManager::IsVideoAdReady1() const {
    return rewardBasedVideo1 && rewardBasedVideo1->is_loaded();
}
bool AdmobManager::IsVideoAdReady2() const {
    return rewardBasedVideo2 && rewardBasedVideo2->is_loaded();
}

void AdmobManager::HandleRewardedAdLoaded() {
    tp::log("HandleRewardedAdLoaded event received");
}
void AdmobManager::HandleRewardedAdFailedToLoad(const tp::AdError&) {
    tp::log("HandleRewardedAdFailedToLoad event received with message: ");
    // Only the number moves on, for example from 1 to 2; no request is sent here. The next
    // RequestRewardedVideo uses the new slot unless another caller sets the number first.
    rewardBasedVideoNo = next_slot(rewardBasedVideoNo);
}
void AdmobManager::HandleRewardedAdOpening() {
    tp::log("HandleRewardedAdOpening event received");
}
void AdmobManager::HandleRewardedAdFailedToShow(const tp::AdError&) {
    tp::log("HandleRewardedAdFailedToShow event received with message: ");
}
// Reached through reward_once, so it pays at most once per ad. It then requests an ad for
// whichever slot rewardBasedVideoNo names at that time.
void AdmobManager::HandleUserEarnedReward(const tp::AdReward&) {
    AllRewardsOnWatchingRewardedAds();
    RequestRewardedVideo();
    tp::log("Reward");
}
void AdmobManager::HandleRewardedAdClosed() {
    tp::log("HandleRewardedAdClosed event received");
}

// ---- rewarded interstitials ----

void AdmobManager::RequestRewardedInterstitialVideo() {
    // Checked here so that a bad number ends the request quietly, before pick would assert on it
    // and its null result be dereferenced.
    if (!valid_slot(rewardInterBasedVideoNo)) return;
    auto* ads = sdk();
    if (!ads) return;
    const std::string& id = *pick(rewardInterBasedVideoNo, ANDROID_RewardedInterstitialId0,
                                  ANDROID_RewardedInterstitialId1, ANDROID_RewardedInterstitialId2);
    // The ad is not returned but handed to the callback, so the slot keeps its present content
    // until AdLoadCallback stores the new one.
    ads->load_rewarded_interstitial(
        id, tp::AdRequest{},
        [self = self()](std::shared_ptr<tp::RewardedInterstitialAd> ad, std::optional<tp::AdError> error) {
            if (AdmobManager* alive = self.get()) alive->AdLoadCallback(std::move(ad), error);
        });
}

void AdmobManager::AdLoadCallback(std::shared_ptr<tp::RewardedInterstitialAd> ad,
                                  const std::optional<tp::AdError>& error) {
    // A failed load leaves the slot as it was and does not start another request.
    if (error || !ad) return;
    auto* slot = rewarded_interstitial_slot(rewardInterBasedVideoNo);
    if (!slot) return;
    *slot = std::move(ad);
    // ad has been moved from and is empty by now, so the subscriptions have to go through the
    // slot.
    auto& a = **slot;
    a.on_ad_failed_to_present.subscribe(guarded(self(), &AdmobManager::HandleAdFailedToPresent));
    a.on_ad_did_present.subscribe(guarded(self(), &AdmobManager::HandleAdDidPresent));
    a.on_ad_did_dismiss.subscribe(guarded(self(), &AdmobManager::HandleAdDidDismiss));
    a.on_paid_event.subscribe(guarded(self(), &AdmobManager::HandlePaidEvent));
}

void AdmobManager::ShowRewardedInterstitialAd() {
    show_first_rewarded_interstitial();
}

// There is no is_loaded check because AdLoadCallback stores an ad only after a load without error.
// True means that show was called; a failure to present is reported later through
// HandleAdFailedToPresent.
bool AdmobManager::show_first_rewarded_interstitial() {
    for (int slot = 0; slot < 3; ++slot) {
        if (auto& ad = *rewarded_interstitial_slot(slot)) {
            // Every show gets a fresh flag, and with no log text given, repeated rewards are
            // dropped silently.
            ad->show(reward_once(self(), &AdmobManager::userEarnedRewardCallback, nullptr));
            return true;
        }
    }
    return false;
}

void AdmobManager::HandleAdFailedToPresent(const tp::AdError&) {
    tp::log("Rewarded interstitial ad has failed to present.");
    // Moves on before requesting, since the request takes its unit id from this number: a failure
    // in slot 0 loads the id of slot 1.
    rewardInterBasedVideoNo = next_slot(rewardInterBasedVideoNo);
    RequestRewardedInterstitialVideo();
}
void AdmobManager::HandleAdDidPresent() {
    tp::log("Rewarded interstitial ad has presented.");
}
void AdmobManager::HandleAdDidDismiss() {
    tp::log("Rewarded interstitial ad has dismissed presentation.");
}
void AdmobManager::HandlePaidEvent(const tp::AdValue&) {
    tp::log("Rewarded interstitial ad has received a paid event.");
}
void AdmobManager::userEarnedRewardCallback(const tp::AdReward&) {
    AllRewardsOnWatchingRewardedAds();
}

// ---- reward dispatch ----

void AdmobManager::AllRewardsOnWatchingRewardedAds() {
    Rewards::of(engine()).dispatch();
}

// ---- state for the runner ----

void AdmobManager::inspect(std::vector<tp::StateField>& out) const {
    // Appends to the list without clearing it, so fields already gathered by the caller are kept.
    out.push_back({"intersNo", std::to_string(intersNo)});
    out.push_back({"bannerNo", std::to_string(bannerNo)});
    out.push_back({"rewardBasedVideoNo", std::to_string(rewardBasedVideoNo)});
    out.push_back({"rewardInterBasedVideoNo", std::to_string(rewardInterBasedVideoNo)});
    out.push_back({"npa", std::to_string(NpaValue)});
}

}  // namespace game
