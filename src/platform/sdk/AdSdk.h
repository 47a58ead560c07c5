// AdSdk: the advertising SDK as the game sees it, shaped like a mobile advertising SDK: initialise
// with a completion; requests with string extras; interstitials, banner views, rewarded adverts,
// rewarded interstitials (static load with a completion) and app-open adverts with their events.
// Depends on: core (MainThreadQueue). Limits: every event reaches its subscribers on the main
// thread, through the queue, never inside the call that caused it; an SDK implementation reports
// from any thread through the handles' report_* calls. Handles are shared: a handle the game has
// dropped still delivers the events already under way.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/MainThreadQueue.h"

namespace tp {

struct AdRequest {
    std::map<std::string, std::string> extras;  // network extras, e.g. {"npa", "1"}
};

struct AdError {
    std::string message;
};

struct AdReward {
    std::string type;
    double amount = 0.0;
};

struct AdValue {
    std::string currency_code;
    int64_t value = 0;  // micros of the currency, as the network reports it
};

struct AdInitStatus {
    bool ready = true;
};

// Banner sizes in density-independent pixels. A smart banner takes the screen width and a height
// of the network's choosing.
struct AdSize {
    int width = 320;
    int height = 50;
    bool smart = false;
    bool operator==(const AdSize&) const = default;

    static constexpr AdSize banner() { return {320, 50, false}; }
    static constexpr AdSize medium_rectangle() { return {300, 250, false}; }
    static constexpr AdSize iab_banner() { return {468, 60, false}; }
    static constexpr AdSize leaderboard() { return {728, 90, false}; }
    static constexpr AdSize smart_banner() { return {0, 0, true}; }
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center, Custom };

enum class ScreenOrientation { Portrait, Landscape };

const char* to_string(AdPosition position);
// "top", "bottom", "top-left", "top-right", "bottom-left", "bottom-right", "center"; nullopt else.
std::optional<AdPosition> parse_ad_position(const std::string& text);

// A list of subscribers to one event. Emitting posts the call to the main thread; the copy of the
// subscriber list is taken when the event is delivered, so a handler added meanwhile also runs.
template <class... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;
    void subscribe(Handler h) { handlers_.push_back(std::move(h)); }
    size_t subscriber_count() const { return handlers_.size(); }
    void deliver(const Args&... args) const {
        const auto snapshot = handlers_;
        for (auto& h : snapshot) h(args...);
    }

private:
    std::vector<Handler> handlers_;
};

// Common part of every advert handle: its unit id and the queue its events go through.
class AdHandle : public std::enable_shared_from_this<AdHandle> {
public:
    AdHandle(MainThreadQueue& queue, std::string unit_id) : queue_(queue), unit_id_(std::move(unit_id)) {}
    virtual ~AdHandle() = default;
    AdHandle(const AdHandle&) = delete;
    AdHandle& operator=(const AdHandle&) = delete;

    const std::string& unit_id() const { return unit_id_; }

protected:
    // Runs fn on the main thread at the next drain, keeping this handle alive until then.
    // Callable from any thread.
    template <class Self, class Fn>
    void post(Fn fn) {
        auto self = std::static_pointer_cast<Self>(shared_from_this());
        queue_.post([self, fn = std::move(fn)]() mutable { fn(*self); });
    }

private:
    MainThreadQueue& queue_;
    std::string unit_id_;
};

class InterstitialAd : public AdHandle {
public:
    using AdHandle::AdHandle;
    virtual void load(const AdRequest& request) = 0;
    virtual bool is_loaded() const = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;

    AdEvent<> on_ad_loaded;
    AdEvent<AdError> on_ad_failed_to_load;
    AdEvent<> on_ad_opening;
    AdEvent<> on_ad_closed;

    // Reports of the SDK side; callable from any thread.
    void report_loaded() {
        post<InterstitialAd>([](InterstitialAd& a) { a.on_ad_loaded.deliver(); });
    }
    void report_failed_to_load(AdError e) {
        post<InterstitialAd>([e](InterstitialAd& a) { a.on_ad_failed_to_load.deliver(e); });
    }
    void report_opening() {
        post<InterstitialAd>([](InterstitialAd& a) { a.on_ad_opening.deliver(); });
    }
    void report_closed() {
        post<InterstitialAd>([](InterstitialAd& a) { a.on_ad_closed.deliver(); });
    }
};

class BannerView : public AdHandle {
public:
    using AdHandle::AdHandle;
    virtual void load(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0;  // harmless on a view already destroyed

    AdEvent<> on_ad_loaded;
    AdEvent<AdError> on_ad_failed_to_load;
    AdEvent<> on_ad_opening;
    AdEvent<> on_ad_closed;

    void report_loaded() {
        post<BannerView>([](BannerView& a) { a.on_ad_loaded.deliver(); });
    }
    void report_failed_to_load(AdError e) {
        post<BannerView>([e](BannerView& a) { a.on_ad_failed_to_load.deliver(e); });
    }
    void report_opening() {
        post<BannerView>([](BannerView& a) { a.on_ad_opening.deliver(); });
    }
    void report_closed() {
        post<BannerView>([](BannerView& a) { a.on_ad_closed.deliver(); });
    }
};

class RewardedAd : public AdHandle {
public:
    using AdHandle::AdHandle;
    virtual void load(const AdRequest& request) = 0;
    virtual bool is_loaded() const = 0;
    // The reward callback runs once the player has earned the reward.
    virtual void show(std::function<void(AdReward)> on_reward = {}) = 0;

    AdEvent<> on_ad_loaded;
    AdEvent<AdError> on_ad_failed_to_load;
    AdEvent<> on_ad_opening;
    AdEvent<AdError> on_ad_failed_to_show;
    AdEvent<AdReward> on_user_earned_reward;
    AdEvent<> on_ad_closed;

    void report_loaded() {
        post<RewardedAd>([](RewardedAd& a) { a.on_ad_loaded.deliver(); });
    }
    void report_failed_to_load(AdError e) {
        post<RewardedAd>([e](RewardedAd& a) { a.on_ad_failed_to_load.deliver(e); });
    }
    void report_opening() {
        post<RewardedAd>([](RewardedAd& a) { a.on_ad_opening.deliver(); });
    }
    void report_failed_to_show(AdError e) {
        post<RewardedAd>([e](RewardedAd& a) { a.on_ad_failed_to_show.deliver(e); });
    }
    void report_earned_reward(AdReward r) {
        post<RewardedAd>([r](RewardedAd& a) { a.on_user_earned_reward.deliver(r); });
    }
    void report_closed() {
        post<RewardedAd>([](RewardedAd& a) { a.on_ad_closed.deliver(); });
    }
};

// Full-screen formats with presentation events and paid events (rewarded interstitial, app open).
class FullScreenAd : public AdHandle {
public:
    using AdHandle::AdHandle;

    AdEvent<AdError> on_ad_failed_to_present;
    AdEvent<> on_ad_did_present;
    AdEvent<> on_ad_did_dismiss;
    AdEvent<> on_ad_did_record_impression;
    AdEvent<AdValue> on_paid_event;

    void report_failed_to_present(AdError e) {
        post<FullScreenAd>([e](FullScreenAd& a) { a.on_ad_failed_to_present.deliver(e); });
    }
    void report_presented() {
        post<FullScreenAd>([](FullScreenAd& a) { a.on_ad_did_present.deliver(); });
    }
    void report_dismissed() {
        post<FullScreenAd>([](FullScreenAd& a) { a.on_ad_did_dismiss.deliver(); });
    }
    void report_impression() {
        post<FullScreenAd>([](FullScreenAd& a) { a.on_ad_did_record_impression.deliver(); });
    }
    void report_paid(AdValue v) {
        post<FullScreenAd>([v](FullScreenAd& a) { a.on_paid_event.deliver(v); });
    }
};

class RewardedInterstitialAd : public FullScreenAd {
public:
    using FullScreenAd::FullScreenAd;
    virtual void show(std::function<void(AdReward)> on_reward) = 0;
};

class AppOpenAd : public FullScreenAd {
public:
    using FullScreenAd::FullScreenAd;
    virtual void show() = 0;
};

template <class Ad>
using AdLoadCompletion = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;

class AdSdk {
public:
    virtual ~AdSdk() = default;

    // The completion runs on the main thread once the SDK is ready.
    virtual void initialize(std::function<void(AdInitStatus)> on_complete) = 0;

    virtual std::shared_ptr<InterstitialAd> create_interstitial(const std::string& unit_id) = 0;
    virtual std::shared_ptr<BannerView> create_banner(const std::string& unit_id, AdSize size,
                                                      AdPosition position) = 0;
    // A banner at a custom position (x, y) from the top-left corner of the screen.
    virtual std::shared_ptr<BannerView> create_banner(const std::string& unit_id, AdSize size, int x,
                                                      int y) = 0;
    virtual std::shared_ptr<RewardedAd> create_rewarded(const std::string& unit_id) = 0;

    // Static loads: the completion receives the advert, or no advert and an error, on the main thread.
    virtual void load_rewarded_interstitial(const std::string& unit_id, const AdRequest& request,
                                            AdLoadCompletion<RewardedInterstitialAd> completion) = 0;
    virtual void load_app_open(const std::string& unit_id, ScreenOrientation orientation,
                               const AdRequest& request, AdLoadCompletion<AppOpenAd> completion) = 0;
};

}  // namespace tp
