// AppOpenAdManager: keeps at most one app-open advert, judges whether it is fresh enough to show
// (under 4 hours since it loaded, on a UTC clock that tests inject), shows it when the app comes
// back from the background, and loads the next one once it has been closed. A plain object of the
// engine's run state, created on first use of of(engine); it sends no personalisation extra.
// Depends on: platform/sdk/AdSdk.h. Limits: main thread only; it holds no SDK until use() is called
// (CallAppOpenAd does that), and then every call without an SDK is skipped with a log line.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Handle.h"
#include "platform/sdk/AdSdk.h"

namespace tp {
class Engine;
}

namespace game {

class AppOpenAdManager {
public:
    using Clock = std::chrono::system_clock;
    using UtcClock = std::function<Clock::time_point()>;
    static constexpr double kFreshHours = 4.0;

    explicit AppOpenAdManager(tp::Engine&) {}
    // The engine's one manager, made on first use.
    static AppOpenAdManager& of(tp::Engine& engine);

    std::string AD_UNIT_ID;  // the app-open unit of the publishing account (a setting)
    std::shared_ptr<tp::AppOpenAd> ad;
    bool isShowingAd = false;
    Clock::time_point loadTime{};

    // The SDK and unit id to work with. A different SDK than before drops the advert held from the
    // old one.
    void use(tp::AdSdk* sdk, std::string unit_id);
    // The UTC clock (empty: the system clock). Hosts with virtual time and tests set it.
    void set_clock(UtcClock clock) { clock_ = std::move(clock); }
    // The SDK is going away: forget it and everything loaded from it.
    void detach(tp::AdSdk* sdk);

    bool IsAdAvailable() const;
    void LoadAd();
    void ShowAdIfAvailable();

    void HandleAdDidDismissFullScreenContent();
    void HandleAdFailedToPresentFullScreenContent(const tp::AdError& error);
    void HandleAdDidPresentFullScreenContent();
    void HandleAdDidRecordImpression();
    void HandlePaidEvent(const tp::AdValue& value);

private:
    Clock::time_point now_utc() const { return clock_ ? clock_() : Clock::now(); }

    tp::AdSdk* sdk_ = nullptr;
    UtcClock clock_;
    // The advert our handlers are on. Weak, not a raw pointer: a closed advert is freed and the next
    // one may be given its address.
    std::weak_ptr<tp::AppOpenAd> subscribed_;
    // Replaced whenever the SDK changes, so completions of an old SDK's loads are dropped.
    tp::HandleSource self_;  // renewed on detach: the SDK's answers to earlier requests are dropped
};

}  // namespace game
