// Engine: one running game. It owns the clocks, the scenes, the schedulers, input and the
// main-thread queue, and steps one frame in the documented order:
//   poll input (button presses) -> deliver main-thread queue and frame hooks (downloads, SDK
//   events) -> background scene load stage -> start -> fixed steps (fixed_update, physics,
//   triggers) -> update -> scheduled calls and routines due -> late_update -> end-of-frame routines
//   -> destroy pending -> scene swap.
// The host renders after step(). Services (store, adverts, analytics, device, web) are plain
// pointers the host wires in; a test wires only what it needs.
#pragma once

#include <cstdint>
#include <functional>
#include <typeindex>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/InvokeScheduler.h"
#include "platform/core/Input.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

namespace tp {

class PrefsStore;
class AnalyticsSdk;
class AdSdk;
class AndroidBridge;
class PackageLister;
class Device;
class WebClient;
struct Settings;

struct Services {
    PrefsStore* prefs = nullptr;
    AnalyticsSdk* analytics = nullptr;
    AdSdk* ads = nullptr;
    AndroidBridge* android = nullptr;
    PackageLister* packages = nullptr;
    Device* device = nullptr;
    WebClient* web = nullptr;
    const Settings* settings = nullptr;
};

class GameObject;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    SceneManager& scenes() { return scenes_; }
    Input& input() { return input_; }
    MainThreadQueue& main_thread() { return main_thread_; }
    RoutineScheduler& routines() { return routines_; }
    InvokeScheduler& invokes() { return invokes_; }
    Services& services() { return services_; }
    std::mt19937& random() { return random_; }
    void seed(uint32_t s) { random_.seed(s); }

    float listener_volume = 1.0f;  // global audio volume, 0 to 1

    // One frame of real_dt seconds of real time (game time follows the time scale).
    void step(double real_dt);

    // A full-screen advert covers the game (input_root: its own objects) or has gone (nullptr).
    // While held, game time stands still on top of the time scale (which keeps what the game set),
    // real time goes on, the game's sound is silent and input reaches only input_root's tree. It is
    // not an app pause: the game sees no pause or resume.
    void hold_game(GameObject* input_root);
    bool game_held() const { return hold_root_ != nullptr; }

    // The button (the first interactable clickable component) of the active object of that name,
    // where input reaches (under a hold, only the advert's own objects); empty when there is none.
    // Where people name buttons (the runner's `press`, the player's keys, tests) this turns the
    // name into the handle that Input::queue_press takes.
    Handle<Component> find_clickable(std::string_view name);

    // The app goes to the background (true) or comes back (false).
    void set_application_paused(bool paused);
    bool application_paused() const { return paused_; }

    // Work run each frame at the main-thread queue point (the web client polls here).
    void add_frame_hook(std::function<void()> hook) { frame_hooks_.push_back(std::move(hook)); }

    void request_quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }

    // Fires when the app goes to the background or comes back (a session recorder writes it down).
    std::function<void(bool paused)> on_application_pause;
    // Fires after a scene went live (hosts and tests observe scene changes).
    std::function<void(Scene&)> on_scene_loaded;
    // The host's head start on a scene loading in the background (the renderer builds what the
    // scene's first frame will draw): called after each stage but the last, with the scene as built
    // so far, not live. It changes nothing in the scene or in when it goes live.
    std::function<void(Scene&)> prepare_scene;

    // State of the game that lives as long as this engine, one run: made from the engine on first
    // use, gone with it (after the scenes). The game's run-wide singletons live here, not in statics.
    template <class T>
    T& run_state() {
        auto& slot = run_state_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>(*this);
        return *static_cast<T*>(slot.get());
    }

private:
    void deliver_presses(const std::vector<Handle<Component>>& presses);

    std::map<std::type_index, std::shared_ptr<void>> run_state_;  // first: destroyed last

    Time time_;
    SceneManager scenes_;
    Input input_;
    MainThreadQueue main_thread_;
    RoutineScheduler routines_;
    InvokeScheduler invokes_;
    Services services_;
    std::mt19937 random_{20261222u};
    std::vector<std::function<void()>> frame_hooks_;
    long fixed_steps_done_ = 0;
    double fixed_time_ = 0.0;
    bool paused_ = false;
    bool quit_requested_ = false;
    GameObject* hold_root_ = nullptr;
};

}  // namespace tp
