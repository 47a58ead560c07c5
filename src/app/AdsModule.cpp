// AdsModule: wires the simulated ad network into the engine (engine().services().ads) and answers
// the runner's `ads` commands: fill on|off, latency SECONDS, reward_seconds SECONDS, state, reward,
// close. Scripted runs (headless or in a player)
// give the app-open manager a UTC clock that follows the virtual real clock, so its 4-hour rule
// runs the same on every run.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "ads/AdmobManager.h"
#include "ads/AppOpenAdManager.h"
#include "app/GameApp.h"
#include "app/ScriptRunner.h"
#include "platform/core/Inspect.h"
#include "platform/sdk/SimulatedAdNetwork.h"

namespace app {
namespace {

// 2026-01-01 00:00 UTC: the wall-clock moment a scripted run starts at.
constexpr std::chrono::seconds kHeadlessEpoch{1767225600};

// Holds the simulated network through a plain pointer while the app owns the object. install()
// publishes it as the engine's advert service, the commands then steer and report on it, and
// shutdown() unhooks the app-open manager before stopping it. Both pointers stay null until
// install() has run, and the command handlers use network_ without a check, so install() has to
// come first.
class AdsModule : public AppModule {
public:
    void install(GameApp& app) override {
        tp::Engine& engine = app.engine();
        engine_ = &engine;
        // keep() ties the network's life to the app and returns a reference, so the address stays
        // good for the service pointer set next and for shutdown().
        network_ = &app.keep(std::make_unique<tp::SimulatedAdNetwork>(engine, app.settings().ad_network));
        engine.services().ads = network_;
        if (app.options().headless || app.options().scripted) {
            // The clock is start moment plus engine real time: at real_time 90 it reads 00:01:30
            // on the first day. An advert loaded at 0 is therefore stale once real_time reaches
            // 14400, however long the run takes on the wall. The lambda refers to the engine,
            // which is why shutdown() takes the clock away again.
            game::AppOpenAdManager::of(engine).set_clock([&engine] {
                return game::AppOpenAdManager::Clock::time_point(kHeadlessEpoch) +
                       std::chrono::duration_cast<game::AppOpenAdManager::Clock::duration>(
                           std::chrono::duration<double>(engine.time().real_time));
            });
        }
    }

    void shutdown() override {
        if (engine_) {
            auto& app_open = game::AppOpenAdManager::of(*engine_);
            // Detaching comes before the network's own shutdown, so any load answer or advert
            // event still delivered there finds an expired handle and is ignored. If the manager
            // was never given this network, the call returns without doing anything.
            app_open.detach(network_);
            // An empty clock puts the manager back on the system clock and drops the reference to
            // the engine.
            app_open.set_clock({});
        }
        if (network_) network_->shutdown();
    }

    void add_commands(CommandTable& table) override {
        table.add("ads", [this](ScriptRunner& runner, const CommandArgs& args) { command(runner, args); });
    }

private:
    void command(ScriptRunner& runner, const CommandArgs& args) {
        // args[0] is the command word itself, so `ads fill on` has size 3. A bare `ads` gives an
        // empty sub, which matches no branch and ends in the usage error, as does a wrong argument
        // count.
        const std::string sub = args.size() > 1 ? args[1] : "";
        if (sub == "fill" && args.size() == 3 && (args[2] == "on" || args[2] == "off")) {
            network_->set_fill(args[2] == "on");
        } else if (sub == "latency" && args.size() == 3) {
            // A number that does not parse or lies outside the range gives no value, and the
            // network keeps its earlier setting.
            auto s = parse_number(args[2], 0, kMaxScriptSeconds);
            if (!s) return runner.error("ads latency needs a number of seconds from 0 to 86400");
            network_->set_latency(*s);
        } else if (sub == "reward_seconds" && args.size() == 3) {
            auto s = parse_number(args[2], 0, kMaxScriptSeconds);
            if (!s) return runner.error("ads reward_seconds needs a number of seconds from 0 to 86400");
            network_->set_reward_seconds(*s);
        } else if (sub == "state" && args.size() == 2) {
            state(runner);
        } else if (sub == "reward" && args.size() == 2) {
            if (!network_->grant_reward()) runner.error("no rewarded advert is on screen");
        } else if (sub == "close" && args.size() == 2) {
            if (!network_->close_shown()) runner.error("no advert is on screen");
        } else {
            runner.error(
                "usage: ads fill on|off | ads latency SECONDS | ads state | ads reward | ads close | "
                "ads reward_seconds SECONDS");
        }
    }

    // A template because the advert slots hold different handle types; it needs only unit_id() and
    // a phase_of() overload that accepts the type. An empty slot yields a short line with no phase
    // or unit.
    template <class Handle>
    std::string slot_line(const std::string& name, const std::shared_ptr<Handle>& ad) const {
        if (!ad) return "ads " + name + " empty";
        const tp::AdPhase phase = network_->phase_of(*ad);
        return "ads " + name + " loaded=" + (phase == tp::AdPhase::Loaded ? "1" : "0") +
               " phase=" + tp::to_string(phase) + " unit=" + tp::quote(ad->unit_id());
    }

    // Prints in a fixed order: network settings, the manager's slots and indices, the app-open
    // advert, what is on screen, and the last request. Empty parts still get a line, such as `ads
    // on_screen=none`, so a script can tell that nothing is there.
    void state(ScriptRunner& runner) const {
        const auto& s = network_->settings();
        runner.print(std::string("ads network fill=") + (s.fill ? "1" : "0") +
                     " latency=" + tp::format_number(s.latency_seconds) +
                     " reward_seconds=" + tp::format_number(s.reward_seconds) +
                     " in_flight=" + std::to_string(network_->loads_in_flight()));
        tp::Engine& engine = runner.app().engine();
        // This manager may not exist yet, hence the pointer test, whereas the app-open manager
        // below is created on demand and needs none.
        if (auto* m = game::AdmobManager::of(engine)) {
            for (int i = 0; i < 3; ++i)
                runner.print(slot_line("interstitial" + std::to_string(i), *m->interstitial_slot(i)));
            for (int i = 0; i < 3; ++i)
                runner.print(slot_line("banner" + std::to_string(i), *m->banner_slot(i)));
            for (int i = 0; i < 3; ++i)
                runner.print(slot_line("rewarded" + std::to_string(i), *m->rewarded_slot(i)));
            for (int i = 0; i < 3; ++i)
                runner.print(slot_line("rewarded_interstitial" + std::to_string(i),
                                       *m->rewarded_interstitial_slot(i)));
            runner.print("ads indices intersNo=" + std::to_string(m->intersNo) +
                         " bannerNo=" + std::to_string(m->bannerNo) +
                         " rewardBasedVideoNo=" + std::to_string(m->rewardBasedVideoNo) +
                         " rewardInterBasedVideoNo=" + std::to_string(m->rewardInterBasedVideoNo) +
                         " npa=" + std::to_string(m->NpaValue));
        } else {
            runner.print("ads manager none");
        }
        auto& app_open = game::AppOpenAdManager::of(engine);
        // available can be 0 while loaded is 1: the phase comes from the network, but availability
        // also depends on the advert's age.
        runner.print(slot_line("app_open", app_open.ad) +
                     " available=" + (app_open.IsAdAvailable() ? "1" : "0") +
                     " showing=" + (app_open.isShowingAd ? "1" : "0"));
        if (const tp::ShownAd* shown = network_->shown()) {
            std::string line = std::string("ads on_screen=") + tp::to_string(shown->format) +
                               " unit=" + tp::quote(shown->unit_id);
            // The countdown and granted flag are added only for formats that give a reward.
            if (shown->rewarded)
                line += " reward_in=" + tp::format_number(network_->reward_seconds_left()) +
                        " granted=" + (shown->reward_granted ? "1" : "0");
            runner.print(line);
        } else {
            runner.print("ads on_screen=none");
        }
        const auto& requests = network_->requests();
        if (requests.empty()) {
            runner.print("ads last_request none");
        } else {
            // back() is the newest request, and the emptiness test above is what makes the call
            // valid.
            const auto& r = requests.back();
            std::string line = std::string("ads last_request format=") + tp::to_string(r.format) +
                               " unit=" + tp::quote(r.unit_id) + " extras";
            if (r.extras.empty()) line += " none";
            for (const auto& [k, v] : r.extras) line += " " + k + "=" + tp::quote(v);
            runner.print(line);
        }
    }

    tp::SimulatedAdNetwork* network_ = nullptr;
    tp::Engine* engine_ = nullptr;
};

}  // namespace

std::unique_ptr<AppModule> make_ads_module() {
    return std::make_unique<AdsModule>();
}

}  // namespace app
