// SimulatedAdNetwork: the desktop advertising SDK, an ad network in-process. Loads complete after a
// latency counted on the engine's virtual real clock: the main thread hands each frame's clock to
// the network's own thread, which posts every load that has come due to the main-thread queue
// before the frame goes on, so the same run gives the same events on the same frames. An empty unit
// id fails to load; with fill off every load fails; otherwise loads fill. A shown advert is an
// overlay (AdOverlay) until it is closed; a rewarded one grants after reward_seconds of real time.
// Loaded interstitials and rewarded adverts expire after one hour. Every request is recorded.
// Depends on: core (MainThreadQueue, Engine for the overlay), AdSdk.h. Limits: one advert on
// screen at a time; the controls below are for the main thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <queue>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/device/Settings.h"
#include "platform/sdk/AdSdk.h"

namespace tp {

class Engine;
class GameObject;

enum class AdFormat { Interstitial, Banner, Rewarded, RewardedInterstitial, AppOpen };
const char* to_string(AdFormat format);

struct RecordedAdRequest {
    AdFormat format = AdFormat::Interstitial;
    std::string unit_id;
    std::map<std::string, std::string> extras;
    double time = 0.0;  // real seconds
};

// What the network knows of one handle, for the runner and tests.
enum class AdPhase { New, Loading, Loaded, Failed, Shown, Expired, Destroyed, Hidden };
const char* to_string(AdPhase phase);

// The advert on screen.
struct ShownAd {
    AdFormat format = AdFormat::Interstitial;
    std::string unit_id;
    double shown_at = 0.0;   // real seconds
    double reward_at = 0.0;  // rewarded formats: when the reward is due
    bool rewarded = false;   // a rewarded format
    bool reward_granted = false;
};

class SimulatedAdNetwork : public AdSdk {
public:
    static constexpr double kExpirySeconds = 3600.0;

    // For a test: reports go to `queue`, time is read from `real_clock`; nothing is drawn.
    SimulatedAdNetwork(MainThreadQueue& queue, std::function<double()> real_clock,
                       AdNetworkSettings settings);
    // In a game: pumps itself once a frame and puts a shown advert on an overlay in the persistent
    // scene. The engine must outlive the network's use, and the network must outlive its frames.
    SimulatedAdNetwork(Engine& engine, AdNetworkSettings settings);
    ~SimulatedAdNetwork() override;

    void shutdown();  // stops the network's thread; later loads never complete

    // Main thread, once a frame: every load due by now is posted to the queue before this returns.
    void pump();

    void set_fill(bool fill) { settings_.fill = fill; }
    void set_latency(double seconds) { settings_.latency_seconds = seconds < 0 ? 0 : seconds; }
    void set_reward_seconds(double seconds) { settings_.reward_seconds = seconds < 0 ? 0 : seconds; }
    const AdNetworkSettings& settings() const { return settings_; }

    const std::vector<RecordedAdRequest>& requests() const { return requests_; }
    size_t loads_in_flight() const;

    // The advert on screen, or null.
    const ShownAd* shown() const;
    double reward_seconds_left() const;
    bool closable() const;
    bool grant_reward();  // the runner's `ads reward`: false when no rewarded advert is on screen
    bool close_shown();   // the runner's `ads close` and the overlay's close button
    // Answers given so far (a session recorder writes down those it did not see coming).
    size_t rewards_granted() const { return rewards_granted_; }
    size_t adverts_closed() const { return adverts_closed_; }
    // Called on the main thread whenever an advert goes on or off the screen.
    std::function<void()> on_screen_changed;

    // The phase of a handle created by this network (Destroyed for one it does not know).
    AdPhase phase_of(const AdHandle& handle) const;

    std::thread::id thread_id() const { return worker_.get_id(); }

    // AdSdk
    void initialize(std::function<void(AdInitStatus)> on_complete) override;
    std::shared_ptr<InterstitialAd> create_interstitial(const std::string& unit_id) override;
    std::shared_ptr<BannerView> create_banner(const std::string& unit_id, AdSize size,
                                              AdPosition position) override;
    std::shared_ptr<BannerView> create_banner(const std::string& unit_id, AdSize size, int x, int y) override;
    std::shared_ptr<RewardedAd> create_rewarded(const std::string& unit_id) override;
    void load_rewarded_interstitial(const std::string& unit_id, const AdRequest& request,
                                    AdLoadCompletion<RewardedInterstitialAd> completion) override;
    void load_app_open(const std::string& unit_id, ScreenOrientation orientation, const AdRequest& request,
                       AdLoadCompletion<AppOpenAd> completion) override;

    // Banners on screen (loaded, not hidden, not destroyed), for drawing.
    struct BannerPlacement {
        std::string unit_id;
        AdSize size;
        AdPosition position = AdPosition::Top;
        int x = 0, y = 0;  // custom position
    };
    std::vector<BannerPlacement> visible_banners() const;

    // Internals shared with the handles (main thread).
    struct Screen;
    double now() const { return clock_(); }
    // Schedules `complete` (main thread) after the latency; the result says whether it fills.
    void schedule_load(AdFormat format, const std::string& unit_id, const AdRequest& request,
                       std::function<void(std::optional<AdError>)> complete);
    bool present(std::unique_ptr<Screen> screen);  // false while another advert is on screen
    MainThreadQueue& queue() { return queue_; }

private:
    struct Job {
        double due = 0.0;
        uint64_t seq = 0;
        std::function<void()> run;  // posted to the main thread when due
        bool operator>(const Job& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    void worker_loop();
    void post_due(double now);
    void attach_overlay(Engine& engine);
    void grant_now();

    MainThreadQueue& queue_;
    std::function<double()> clock_;
    AdNetworkSettings settings_;
    std::vector<RecordedAdRequest> requests_;
    std::unique_ptr<Screen> shown_;
    std::vector<std::weak_ptr<BannerView>> banners_;
    GameObject* overlay_ = nullptr;  // the AdOverlay object while an advert is on screen
    Engine* held_engine_ = nullptr;  // the engine its overlay holds, while it does
    uint64_t next_seq_ = 0;
    size_t in_flight_ = 0;  // main thread: scheduled loads not yet delivered
    size_t rewards_granted_ = 0;
    size_t adverts_closed_ = 0;

    // Shared with the network's thread, under mutex_.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::priority_queue<Job, std::vector<Job>, std::greater<>> jobs_;
    double clock_handed_ = 0.0;
    uint64_t tick_ = 0;
    uint64_t tick_done_ = 0;
    bool stop_ = false;

    HandleSource self_;  // its adverts, frame hook and queued answers hold handles from it
    std::thread worker_;
};

}  // namespace tp
