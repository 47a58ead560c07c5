/*
 * Plays an advertising network inside the process: a load becomes a timed job, its answer comes
 * back through the main-thread queue, and that answer moves the handle's phase and raises its
 * events. The shown advert, the handles' state and the counters of answers belong to the main
 * thread, while the job heap, the tick counters and the stop flag are shared with a worker thread
 * under mutex_. To show a full-screen advert, a handle builds a Screen and offers it to present(),
 * which holds one at a time. pump() has to run once a frame, since it releases due loads and
 * grants due rewards.
 */
#include "platform/sdk/SimulatedAdNetwork.h"

#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/sdk/AdOverlay.h"

namespace tp {

#ifdef __EMSCRIPTEN__
// The browser build has no threads: pump() posts what has come due itself, in the same order.
constexpr bool kOwnThread = false;
#else
constexpr bool kOwnThread = true;
#endif

const char* to_string(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::RewardedInterstitial:
            return "rewarded_interstitial";
        case AdFormat::AppOpen:
            return "app_open";
    }
    return "advert";
}

const char* to_string(AdPhase phase) {
    switch (phase) {
        case AdPhase::New:
            return "new";
        case AdPhase::Loading:
            return "loading";
        case AdPhase::Loaded:
            return "loaded";
        case AdPhase::Failed:
            return "failed";
        case AdPhase::Shown:
            return "shown";
        case AdPhase::Expired:
            return "expired";
        case AdPhase::Destroyed:
            return "destroyed";
        case AdPhase::Hidden:
            return "hidden";
    }
    return "unknown";
}

// Ties the advert on screen to the handle that opened it. The callbacks hold a shared_ptr to that
// handle, so it lives at least as long as the screen, even if the game lets go of it. grant stays
// empty for formats without a reward.
struct SimulatedAdNetwork::Screen {
    ShownAd info;
    std::function<void(AdReward)> grant;  // posts the reward report
    std::function<void()> close;          // posts the closed report
};

namespace {
using Net = Handle<SimulatedAdNetwork>;

const AdReward kReward{"coins", 1.0};
const AdValue kPaid{"USD", 1500};

// Load state of a handle of this network; main thread only.
struct SimAd {
    virtual ~SimAd() = default;
    AdPhase phase = AdPhase::New;
    double loaded_at = 0.0;
    uint64_t generation = 0;  // a newer load or a destroy makes older completions stale
    // Banners and the SimPresented adverts turn this off and so stay loaded at any age.
    bool expires = true;
    // Kept apart from phase, so hiding a banner during its load outlasts the answer, and showing
    // it again needs no new load.
    bool hidden = false;

    // Expiry and hiding are worked out when asked for and are not written to phase. With
    // kExpirySeconds at 3600, an advert loaded at 100 reads Expired from 3700 on, give or take the
    // epsilon. Both apply to the Loaded phase alone, so a hidden banner whose load failed still
    // reads Failed.
    AdPhase visible_phase(double now) const {
        if (phase == AdPhase::Loaded && expires &&
            now - loaded_at >= SimulatedAdNetwork::kExpirySeconds - kTimeEpsilon)
            return AdPhase::Expired;
        if (phase == AdPhase::Loaded && hidden) return AdPhase::Hidden;
        return phase;
    }
};

// Starts a load of `self` and moves its phase when the network answers; the job holds the handle,
// so a handle the game has let go of still reports its load.
template <class Ad>
void start_load(const std::shared_ptr<Ad>& self, SimulatedAdNetwork& net, AdFormat format,
                const AdRequest& request) {
    // A destroyed handle stays destroyed: the request is neither recorded nor scheduled, and no
    // failure is reported.
    if (self->phase == AdPhase::Destroyed) return;
    self->phase = AdPhase::Loading;
    // If a new handle is loaded twice before an answer arrives, the jobs carry 1 and 2. The first
    // answer finds generation at 2 and returns, so only the second moves the phase and reports.
    const uint64_t gen = ++self->generation;
    // net can be captured by reference because schedule_load() runs this callback only after
    // finding the network still there.
    net.schedule_load(format, self->unit_id(), request, [self, gen, &net](std::optional<AdError> error) {
        if (self->generation != gen || self->phase == AdPhase::Destroyed) return;
        if (error) {
            self->phase = AdPhase::Failed;
            self->on_ad_failed_to_load.deliver(*error);
        } else {
            self->phase = AdPhase::Loaded;
            // The age for expiry counts from the delivery of the answer, not from the request.
            self->loaded_at = net.now();
            self->on_ad_loaded.deliver();
        }
    });
}

// The game may keep this handle longer than the network lives, so load() and is_loaded() check
// alive_ before following net_, and show() relies on is_loaded() for the same check. destroy()
// touches only the handle's own state.
class SimInterstitial final : public InterstitialAd, public SimAd {
public:
    SimInterstitial(SimulatedAdNetwork& net, Net alive, const std::string& id)
        : InterstitialAd(net.queue(), id), net_(&net), alive_(std::move(alive)) {}

    void load(const AdRequest& request) override {
        if (!alive_.valid()) return;
        // The job needs shared ownership of the handle, so the object must be owned by a
        // shared_ptr, as create_interstitial() makes it.
        start_load(std::static_pointer_cast<SimInterstitial>(shared_from_this()), *net_,
                   AdFormat::Interstitial, request);
    }
    bool is_loaded() const override {
        return !!alive_.valid() && visible_phase(net_->now()) == AdPhase::Loaded;
    }
    void show() override {
        // One test covers an advert that is not loaded, expired, already shown or destroyed, and a
        // network that has gone.
        if (!is_loaded()) {
            log("Simulated ad network: the interstitial " + unit_id() + " is not ready; show ignored");
            return;
        }
        auto self = std::static_pointer_cast<SimInterstitial>(shared_from_this());
        auto screen = std::make_unique<SimulatedAdNetwork::Screen>();
        screen->info = {AdFormat::Interstitial, unit_id(), net_->now(), 0.0, false, false};
        screen->close = [self] { self->report_closed(); };
        // The phase moves only after present() accepts, so an advert turned away here stays Loaded
        // and can be shown later.
        if (!net_->present(std::move(screen))) {
            log("Simulated ad network: another advert is on screen; interstitial show ignored");
            return;
        }
        phase = AdPhase::Shown;
        report_opening();
    }
    void destroy() override {
        phase = AdPhase::Destroyed;
        // An answer still on its way now carries an old number and is dropped in start_load().
        ++generation;
    }

private:
    SimulatedAdNetwork* net_;
    Net alive_;
};

// A banner does not go through present() and so leaves the single full-screen place free. show()
// and hide() flip a flag that visible_banners() takes into account through visible_phase().
class SimBanner final : public BannerView, public SimAd {
public:
    SimBanner(SimulatedAdNetwork& net, Net alive, const std::string& id,
              SimulatedAdNetwork::BannerPlacement where)
        : BannerView(net.queue(), id), placement(std::move(where)), net_(&net), alive_(std::move(alive)) {
        expires = false;
    }
    void load(const AdRequest& request) override {
        if (!alive_.valid()) return;
        start_load(std::static_pointer_cast<SimBanner>(shared_from_this()), *net_, AdFormat::Banner, request);
    }
    void show() override {
        if (phase != AdPhase::Destroyed) hidden = false;
    }
    void hide() override {
        if (phase != AdPhase::Destroyed) hidden = true;
    }
    void destroy() override {
        phase = AdPhase::Destroyed;
        ++generation;
    }

    SimulatedAdNetwork::BannerPlacement placement;

private:
    SimulatedAdNetwork* net_;
    Net alive_;
};

class SimRewarded final : public RewardedAd, public SimAd {
public:
    SimRewarded(SimulatedAdNetwork& net, Net alive, const std::string& id)
        : RewardedAd(net.queue(), id), net_(&net), alive_(std::move(alive)) {}

    void load(const AdRequest& request) override {
        if (!alive_.valid()) return;
        start_load(std::static_pointer_cast<SimRewarded>(shared_from_this()), *net_, AdFormat::Rewarded,
                   request);
    }
    bool is_loaded() const override {
        return !!alive_.valid() && visible_phase(net_->now()) == AdPhase::Loaded;
    }
    void show(std::function<void(AdReward)> on_reward) override {
        // Unlike the interstitial, which writes a log line, an unready rewarded advert answers
        // with a failure report.
        if (!is_loaded()) return report_failed_to_show(AdError{"The advert is not ready to be shown"});
        auto self = std::static_pointer_cast<SimRewarded>(shared_from_this());
        auto screen = std::make_unique<SimulatedAdNetwork::Screen>();
        const double now = net_->now();
        // The due time is fixed here: shown at 50 with reward_seconds at 5, the reward is due at
        // 55, and a later set_reward_seconds() does not move it.
        screen->info = {
            AdFormat::Rewarded, unit_id(), now, now + net_->settings().reward_seconds, true, false};
        // Event listeners get the reward before the callback given to show(). on_reward is copied
        // into the posted report, not moved, because grant can be called more than once for the
        // same screen.
        screen->grant = [self, on_reward](AdReward r) {
            self->post<RewardedAd>([r, on_reward](RewardedAd& a) {
                a.on_user_earned_reward.deliver(r);
                if (on_reward) on_reward(r);
            });
        };
        screen->close = [self] { self->report_closed(); };
        if (!net_->present(std::move(screen)))
            return report_failed_to_show(AdError{"Another advert is on screen"});
        phase = AdPhase::Shown;
        report_opening();
    }

private:
    SimulatedAdNetwork* net_;
    Net alive_;
};

// Rewarded interstitial and app open: presented once; a second show fails to present.
template <class Base>
class SimPresented : public Base, public SimAd {
public:
    // The object starts out Loaded because the network builds it only once its load has been
    // answered without an error.
    SimPresented(SimulatedAdNetwork& net, const std::string& id, AdFormat format)
        : Base(net.queue(), id), net_(&net), format_(format) {
        phase = AdPhase::Loaded;
        expires = false;
    }

protected:
    void present(std::function<void(AdReward)> on_reward, bool rewarded) {
        // Only an accepted present() sets Shown, so an advert refused because another was on
        // screen can be tried again.
        if (phase == AdPhase::Shown)
            return this->report_failed_to_present(AdError{"The advert has already been shown"});
        // Base is a template parameter, so its members have to be reached through this->, and the
        // call to post below needs the template keyword.
        auto self = std::static_pointer_cast<SimPresented>(this->shared_from_this());
        auto screen = std::make_unique<SimulatedAdNetwork::Screen>();
        const double now = net_->now();
        screen->info = {format_,  this->unit_id(),
                        now,      rewarded ? now + net_->settings().reward_seconds : 0.0,
                        rewarded, false};
        if (rewarded)
            screen->grant = [self, on_reward](AdReward r) {
                self->template post<FullScreenAd>([r, on_reward](FullScreenAd&) {
                    if (on_reward) on_reward(r);
                });
            };
        screen->close = [self] { self->report_dismissed(); };
        if (!net_->present(std::move(screen)))
            return this->report_failed_to_present(AdError{"Another advert is on screen"});
        phase = AdPhase::Shown;
        this->report_presented();
        this->report_impression();
        this->report_paid(kPaid);
    }

private:
    SimulatedAdNetwork* net_;
    AdFormat format_;
};

class SimRewardedInterstitial final : public SimPresented<RewardedInterstitialAd> {
public:
    SimRewardedInterstitial(SimulatedAdNetwork& net, const std::string& id)
        : SimPresented(net, id, AdFormat::RewardedInterstitial) {}
    void show(std::function<void(AdReward)> on_reward) override { present(std::move(on_reward), true); }
};

class SimAppOpen final : public SimPresented<AppOpenAd> {
public:
    SimAppOpen(SimulatedAdNetwork& net, const std::string& id) : SimPresented(net, id, AdFormat::AppOpen) {}
    // No callback and no reward, so closable() is true as soon as the advert is up.
    void show() override { present({}, false); }
};
}  // namespace

// ---- the network ----

SimulatedAdNetwork::SimulatedAdNetwork(MainThreadQueue& queue, std::function<double()> real_clock,
                                       AdNetworkSettings settings)
    : queue_(queue), clock_(std::move(real_clock)), settings_(settings) {
    // Passing the settings through the setters clamps negative times to 0, just as for later
    // changes.
    set_latency(settings.latency_seconds);
    set_reward_seconds(settings.reward_seconds);
    // Started in the body, when the mutex, condition variables and job heap that worker_loop()
    // uses have all been constructed.
    if (kOwnThread) worker_ = std::thread([this] { worker_loop(); });
}

SimulatedAdNetwork::SimulatedAdNetwork(Engine& engine, AdNetworkSettings settings)
    : SimulatedAdNetwork(
          engine.main_thread(), [&engine] { return engine.time().real_time; }, settings) {
    // The hook holds a handle instead of this, so a frame that runs after the network has gone
    // finds null and skips the pump.
    engine.add_frame_hook([self = self_.handle(this)] {
        if (SimulatedAdNetwork* net = self.get()) net->pump();
    });
    attach_overlay(engine);
}

// The worker is joined first, while the members it uses still exist. Resetting self_ then cuts off
// the handles that the adverts, the frame hook and queued answers check.
SimulatedAdNetwork::~SimulatedAdNetwork() {
    shutdown();
    self_.reset();
}

// Can be called more than once: the engine pointer is cleared and the thread is joined only while
// joinable, so the destructor may follow an explicit call.
void SimulatedAdNetwork::shutdown() {
    if (held_engine_) held_engine_->hold_game(nullptr);
    held_engine_ = nullptr;
    {
        // Setting the flag under the lock keeps the worker from missing it between testing its
        // condition and going to sleep.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // Must stay outside the locked block: the worker needs mutex_ to wake up and leave its loop,
    // so joining with the lock held would hang.
    if (worker_.joinable()) worker_.join();
}

// Sleeps until pump() raises tick_, posts what is due by the clock handed over, then sets
// tick_done_ equal to tick_ to let pump() go on. The lock is given up only while waiting, so
// pump() cannot see a half-finished tick.
void SimulatedAdNetwork::worker_loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || tick_ != tick_done_; });
        if (stop_) break;
        post_due(clock_handed_);
        tick_done_ = tick_;
        done_.notify_all();
    }
    tick_done_ = tick_;
    done_.notify_all();
}

// Under mutex_: every load due by `now` goes to the main-thread queue, in due order.
void SimulatedAdNetwork::post_due(double now) {
    // Job's operator> falls back to seq, so loads due together leave in the order they were
    // scheduled. At now 2.0, jobs (due 2.0, seq 4), (1.5, 6) and (1.5, 5) are posted as seq 5, 6,
    // 4.
    while (!jobs_.empty() && jobs_.top().due <= now + kTimeEpsilon) {
        // Moving run out leaves due and seq as they were, so the heap order still holds when pop()
        // rearranges it.
        queue_.post(std::move(const_cast<Job&>(jobs_.top()).run));  // top() is const; popped next
        jobs_.pop();
    }
}

void SimulatedAdNetwork::pump() {
    // One clock reading serves both the reward test and the loads, so they agree on the time of
    // the frame.
    const double now = clock_();
    if (shown_ && shown_->info.rewarded && !shown_->info.reward_granted &&
        now >= shown_->info.reward_at - kTimeEpsilon)
        grant_now();

    std::unique_lock lock(mutex_);
    // With nothing due the worker is not woken. After shutdown() every call ends here, which
    // leaves the remaining jobs unposted.
    if (stop_ || jobs_.empty() || jobs_.top().due > now + kTimeEpsilon) return;
    if (!kOwnThread) {
        post_due(now);
        return;
    }
    clock_handed_ = now;
    ++tick_;
    wake_.notify_all();
    // This wait ties a load to a fixed frame, because the due jobs are in the queue before pump()
    // returns. It releases mutex_, which the worker needs to do its part, and testing stop_ keeps
    // the main thread from waiting on a worker that has left.
    done_.wait(lock, [this] { return tick_done_ == tick_ || stop_; });
}

void SimulatedAdNetwork::schedule_load(AdFormat format, const std::string& unit_id, const AdRequest& request,
                                       std::function<void(std::optional<AdError>)> complete) {
    const double now = clock_();
    // Recorded before the outcome is settled, so requests that will fail are listed too.
    requests_.push_back({format, unit_id, request.extras, now});
    // The outcome is settled at the request, so a set_fill() during the latency does not change
    // loads already under way. No error means the load fills.
    std::optional<AdError> error;
    if (unit_id.empty())
        error = AdError{"Invalid request: the ad unit id is empty"};
    else if (!settings_.fill)
        error = AdError{"No fill"};
    ++in_flight_;
    // At now 10 with a latency of 0.5 the job is due at 10.5, whatever set_latency() is given
    // later. Even with a latency of 0 it waits for a pump(), so complete does not run inside this
    // call.
    Job job{now + settings_.latency_seconds, next_seq_++,
            [self = self_.handle(this), complete = std::move(complete), error] {
                SimulatedAdNetwork* net = self.get();
                if (!net) return;  // the network has gone: nobody is left to answer
                // Lowered on delivery, so an answer waiting in the queue still counts as in
                // flight. It comes before complete, so code run from there sees a count without
                // this load.
                --net->in_flight_;
                complete(error);
            }};
    {
        // Only the heap is shared with the worker; requests_, next_seq_ and in_flight_ are left to
        // the main thread and need no lock.
        std::lock_guard lock(mutex_);
        jobs_.push(std::move(job));
    }
}

size_t SimulatedAdNetwork::loads_in_flight() const {
    return in_flight_;
}

bool SimulatedAdNetwork::present(std::unique_ptr<Screen> screen) {
    // A refused screen is dropped without running its callbacks; telling the game is left to the
    // caller.
    if (shown_) return false;
    shown_ = std::move(screen);
    if (on_screen_changed) on_screen_changed();
    return true;
}

const ShownAd* SimulatedAdNetwork::shown() const {
    return shown_ ? &shown_->info : nullptr;
}

double SimulatedAdNetwork::reward_seconds_left() const {
    if (!shown_ || !shown_->info.rewarded || shown_->info.reward_granted) return 0.0;
    // A reward can be past due until the next pump() grants it, so a negative remainder reads as
    // 0.
    const double left = shown_->info.reward_at - clock_();
    return left > 0 ? left : 0.0;
}

// A rewarded advert may be closed by the viewer only after its reward. close_shown() does not test
// this and leaves it to the caller.
bool SimulatedAdNetwork::closable() const {
    return shown_ && (!shown_->info.rewarded || shown_->info.reward_granted);
}

// Needs shown_ to be set; both callers check that first.
void SimulatedAdNetwork::grant_now() {
    shown_->info.reward_granted = true;
    ++rewards_granted_;
    if (shown_->grant) shown_->grant(kReward);
}

// Does not look at reward_at, so a reward can be given early; reward_granted then keeps pump()
// from giving it again.
bool SimulatedAdNetwork::grant_reward() {
    if (!shown_ || !shown_->info.rewarded) return false;
    grant_now();  // a second report on the same advert is passed on: the game must hold it off
    return true;
}

bool SimulatedAdNetwork::close_shown() {
    if (!shown_) return false;
    // Emptying shown_ first lets on_screen_changed see a free screen. The local keeps the
    // callbacks, and the handle they hold, alive until the function returns.
    auto screen = std::move(shown_);
    ++adverts_closed_;
    if (screen->close) screen->close();
    if (on_screen_changed) on_screen_changed();
    return true;
}

AdPhase SimulatedAdNetwork::phase_of(const AdHandle& handle) const {
    // AdHandle and SimAd are separate bases of one object, so a dynamic_cast is needed to cross
    // between them; a handle of another kind gives null.
    if (auto* sim = dynamic_cast<const SimAd*>(&handle)) return sim->visible_phase(clock_());
    return AdPhase::Destroyed;
}

void SimulatedAdNetwork::initialize(std::function<void(AdInitStatus)> on_complete) {
    if (on_complete) queue_.post([on_complete] { on_complete(AdInitStatus{true}); });
}

std::shared_ptr<InterstitialAd> SimulatedAdNetwork::create_interstitial(const std::string& unit_id) {
    return std::make_shared<SimInterstitial>(*this, self_.handle(this), unit_id);
}

std::shared_ptr<BannerView> SimulatedAdNetwork::create_banner(const std::string& unit_id, AdSize size,
                                                              AdPosition position) {
    auto view = std::make_shared<SimBanner>(*this, self_.handle(this), unit_id,
                                            BannerPlacement{unit_id, size, position, 0, 0});
    // The list holds banners weakly and keeps none alive. Entries whose banner has gone are
    // cleared when the next one is created.
    std::erase_if(banners_, [](auto& w) { return w.expired(); });
    banners_.push_back(view);
    return view;
}

std::shared_ptr<BannerView> SimulatedAdNetwork::create_banner(const std::string& unit_id, AdSize size, int x,
                                                              int y) {
    auto view = std::make_shared<SimBanner>(*this, self_.handle(this), unit_id,
                                            BannerPlacement{unit_id, size, AdPosition::Custom, x, y});
    std::erase_if(banners_, [](auto& w) { return w.expired(); });
    banners_.push_back(view);
    return view;
}

std::shared_ptr<RewardedAd> SimulatedAdNetwork::create_rewarded(const std::string& unit_id) {
    return std::make_shared<SimRewarded>(*this, self_.handle(this), unit_id);
}

void SimulatedAdNetwork::load_rewarded_interstitial(const std::string& unit_id, const AdRequest& request,
                                                    AdLoadCompletion<RewardedInterstitialAd> completion) {
    // this can be captured because schedule_load() drops the callback once the network has gone.
    // The advert object is built when the load fills, so before that there is no handle whose
    // phase could be asked for.
    schedule_load(AdFormat::RewardedInterstitial, unit_id, request,
                  [this, unit_id, completion = std::move(completion)](std::optional<AdError> error) {
                      if (!completion) return;
                      if (error) return completion(nullptr, error);
                      completion(std::make_shared<SimRewardedInterstitial>(*this, unit_id), std::nullopt);
                  });
}

void SimulatedAdNetwork::load_app_open(const std::string& unit_id, ScreenOrientation /*orientation*/,
                                       const AdRequest& request, AdLoadCompletion<AppOpenAd> completion) {
    // The orientation has no effect on the load.
    schedule_load(AdFormat::AppOpen, unit_id, request,
                  [this, unit_id, completion = std::move(completion)](std::optional<AdError> error) {
                      if (!completion) return;
                      if (error) return completion(nullptr, error);
                      completion(std::make_shared<SimAppOpen>(*this, unit_id), std::nullopt);
                  });
}

std::vector<SimulatedAdNetwork::BannerPlacement> SimulatedAdNetwork::visible_banners() const {
    std::vector<BannerPlacement> out;
    for (auto& w : banners_) {
        auto view = w.lock();
        if (!view) continue;
        // The cast holds because only the two create_banner() overloads add to banners_, and both
        // add a SimBanner.
        auto* sim = static_cast<SimBanner*>(view.get());
        if (sim->visible_phase(clock_()) == AdPhase::Loaded) out.push_back(sim->placement);
    }
    return out;
}

void SimulatedAdNetwork::attach_overlay(Engine& engine) {
    build_ad_banner_layer(engine, *this, self_.handle(this));
    // overlay_ records whether an overlay is up, so a repeated call without a change does nothing.
    // This takes the public on_screen_changed slot: assigning another callback there replaces the
    // overlay handling.
    on_screen_changed = [this, &engine] {
        if (shown_ && !overlay_) {
            overlay_ = &build_ad_overlay(engine, *this, self_.handle(this));
            engine.hold_game(overlay_);  // the advert covers the app, as on a phone
            // Remembered so that shutdown() can release the game while an advert is still up.
            held_engine_ = &engine;
        } else if (!shown_ && overlay_) {
            // The engine lets go of the overlay before it is destroyed, so it is not left holding
            // a dead object.
            engine.hold_game(nullptr);
            held_engine_ = nullptr;
            overlay_->destroy();
            overlay_ = nullptr;
        }
    };
}

}  // namespace tp
