// AdmobManager: the one object through which the game talks to the advertising SDK. It lives for
// the whole run (survives scene loads; a second copy removes itself), keeps three interstitial,
// banner, rewarded and rewarded-interstitial slots, shows interstitials behind the loaded scene's
// loading_advert_panel, adds the "npa" extra to banner, interstitial and rewarded requests, and
// dispatches earned rewards to the loaded scene's controller. It also carries the analytics helpers.
// Depends on: platform/sdk/AdSdk.h (engine().services().ads; without it calls log and skip the SDK),
// PrefsStore, the loaded scene's RewardReceiver. Limits: everything runs on the main thread; the
// slot indices are the live manager's (a second copy removes itself before it uses them).
#pragma once

#include <array>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Inspect.h"
#include "platform/device/Settings.h"
#include "platform/sdk/AdSdk.h"

namespace game {

enum class BannerAdSizes : int {
    StandardBanner_320x50 = 0,
    LargeBanner_320x100 = 1,
    IABMediumRectangle_300x250 = 2,
    IABBanner_468x60 = 3,
    Leaderboard_728x90 = 4,
    SmartBanner = 5,
};

// The SDK size the standard banner request uses for a configured size. LargeBanner_320x100 has no
// SDK size of its own and is asked for as a 320x100 custom size.
tp::AdSize banner_sdk_size(BannerAdSizes size);

class AdmobManager : public tp::Component, public tp::Inspectable {
public:
    // The run's live manager, or nullptr.
    static AdmobManager* of(tp::Engine& engine);
    static AdmobManager* of(const tp::Component& c) { return of(c.engine()); }

    // The ad network's public test units, used when testAds is set.
    static constexpr const char* kTestInterstitialId = "ca-app-pub-3940256099942544/1033173712";
    static constexpr const char* kTestBannerId = "ca-app-pub-3940256099942544/6300978111";
    static constexpr const char* kTestRewardedId = "ca-app-pub-3940256099942544/5224354917";

    // Configuration (scene data).
    std::string ANDROID_BannerId0, ANDROID_BannerId1, ANDROID_BannerId2;
    std::string ANDROID_InterstitialId0, ANDROID_InterstitialId1, ANDROID_InterstitialId2;
    std::string ANDROID_RewardedIdMy0, ANDROID_RewardedIdMy1, ANDROID_RewardedIdMy2;
    std::string ANDROID_RewardedInterstitialId0, ANDROID_RewardedInterstitialId1,
        ANDROID_RewardedInterstitialId2;
    BannerAdSizes bannerAdsize = BannerAdSizes::StandardBanner_320x50;
    tp::AdPosition bannerAdPosition = tp::AdPosition::Top;
    bool loadBannerInStart = false;
    bool testAds = false;

    // Run-time state.
    int NpaValue = 1;  // 1 asks for non-personalised adverts
    std::shared_ptr<tp::BannerView> bannerView0, bannerView1, bannerView2;
    int bannerNo = 0;
    std::shared_ptr<tp::InterstitialAd> interstitial0, interstitial1, interstitial2;
    int intersNo = 0;
    std::shared_ptr<tp::RewardedAd> rewardBasedVideo0, rewardBasedVideo1, rewardBasedVideo2;
    int rewardBasedVideoNo = 0;
    std::shared_ptr<tp::RewardedInterstitialAd> rewardedInterstitialAd0, rewardedInterstitialAd1,
        rewardedInterstitialAd2;
    int rewardInterBasedVideoNo = 0;

    // Copies the unit ids, banner size and position and the two flags from the settings.
    void configure(const tp::AdSettings& ads);

    void awake() override;
    void start() override;
    void on_destroy() override;

    // Interstitials and banners.
    void RequestInterstitial(bool showInstantly);
    void ShowInterstitial();
    void RequestBanner();
    void RequestBanner(glm::vec2 custom_BannerSize, glm::vec2 custom_BannerPos);
    void RequestBanner(tp::AdSize BannerSize, tp::AdPosition BannerPos, bool Hide);
    void ShowBannerAd();
    void HideBannerAd();
    void DestroyBannerAd();

    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const tp::AdError& error);
    void HandleInterstitialOpened();
    void HandleInterstitialClosed();
    void HandleAdLoaded();
    void HandleAdFailedToLoad(const tp::AdError& error);
    void HandleAdOpened();
    void HandleAdClosed();

    // Rewarded videos and rewarded interstitials.
    void RequestRewardedVideo();
    void RegisterRewardEvents();
    void ShowRewardBasedVideo();
    bool IsVideoAdReady0() const;
    bool IsVideoAdReady1() const;
    bool IsVideoAdReady2() const;
    void RequestRewardedInterstitialVideo();
    void ShowRewardedInterstitialAd();
    void AllRewardsOnWatchingRewardedAds();

    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const tp::AdError& error);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const tp::AdError& error);
    void HandleUserEarnedReward(const tp::AdReward& reward);
    void HandleRewardedAdClosed();

    void AdLoadCallback(std::shared_ptr<tp::RewardedInterstitialAd> ad,
                        const std::optional<tp::AdError>& error);
    void HandleAdFailedToPresent(const tp::AdError& error);
    void HandleAdDidPresent();
    void HandleAdDidDismiss();
    void HandlePaidEvent(const tp::AdValue& value);
    void userEarnedRewardCallback(const tp::AdReward& reward);

    // Analytics helpers: an event with one to eight (name, text value) pairs, in argument order.
    using S = const std::string&;
    void OneParamAnalyticsFunc(S EventName, S param1, S param1Value);
    void TwoParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value);
    void ThreeParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value, S param3,
                                 S param3Value);
    void FourParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value, S param3,
                                S param3Value, S param4, S param4Value);
    void FiveParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value, S param3,
                                S param3Value, S param4, S param4Value, S param5, S param5Value);
    void SixParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value, S param3,
                               S param3Value, S param4, S param4Value, S param5, S param5Value, S param6,
                               S param6Value);
    void SevenParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value, S param3,
                                 S param3Value, S param4, S param4Value, S param5, S param5Value, S param6,
                                 S param6Value, S param7, S param7Value);
    void EightParamAnalyticsFunc(S EventName, S param1, S param1Value, S param2, S param2Value, S param3,
                                 S param3Value, S param4, S param4Value, S param5, S param5Value, S param6,
                                 S param6Value, S param7, S param7Value, S param8, S param8Value);

    // The timed routines around an interstitial of slot 0, 1, 2 (real time).
    tp::Routine wait_advert0();
    tp::Routine wait_advert1();
    tp::Routine wait_advert2();

    // Slot access by index (0 to 2); nullptr for another index.
    std::shared_ptr<tp::InterstitialAd>* interstitial_slot(int slot);
    std::shared_ptr<tp::BannerView>* banner_slot(int slot);
    std::shared_ptr<tp::RewardedAd>* rewarded_slot(int slot);
    std::shared_ptr<tp::RewardedInterstitialAd>* rewarded_interstitial_slot(int slot);

    void inspect(std::vector<tp::StateField>& out) const override;

private:
    tp::Routine wait_advert(int slot);
    tp::AdRequest npa_request() const;
    tp::AdSdk* sdk() const;
    void set_loading_advert_panel(bool show);
    // Destroys the banner held in `slot` and puts the one `create` asks the SDK for in its place,
    // with the banner handlers subscribed and loading; false (no new banner) for a slot not 0 to 2
    // or no SDK.
    bool issue_banner(int slot, const std::function<std::shared_ptr<tp::BannerView>(tp::AdSdk&)>& create);
    bool show_first_rewarded_interstitial();
    std::string banner_unit_id(int slot, bool allow_test) const;

    // What the SDK events' handlers hold: it turns invalid when the manager is destroyed, so
    // handlers of adverts still under way do nothing afterwards.
    tp::Handle<AdmobManager> self() { return this; }

    bool duplicate_ = false;
};

}  // namespace game
