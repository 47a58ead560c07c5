/*
 * Builds the game in dependency order: settings, then the data folder, store and device, then the
 * engine's services, and last the modules and scenes that use them. After start() loads scene 0,
 * each step() advances the engine by one frame, with an optional observer around it. Destruction
 * unloads the scenes before the modules shut down, while the services still exist.
 */
#include "app/GameApp.h"

#include <cmath>

#include "platform/core/Log.h"
#include "scenes/Scenes.h"

namespace app {

GameApp::GameApp(AppOptions options) : options_(std::move(options)) {
    // Settings text wins over a file when both are given.
    if (options_.settings_json)
        settings_.load_text(*options_.settings_json);
    else if (!options_.settings_file.empty())
        settings_.load_file(options_.settings_file);

    if (options_.data_dir.empty()) options_.data_dir = tp::default_data_dir();
    if (options_.data_dir.empty() && !options_.in_memory_prefs) {
        // The hosts refuse to start without a folder; an app made without one keeps nothing.
        tp::log("GameApp: no data folder (no absolute HOME or home in the password database); nothing will be saved");
        options_.in_memory_prefs = true;
    }
    prefs_ = options_.in_memory_prefs ? tp::PrefsStore::in_memory() : tp::PrefsStore::open(options_.data_dir);

    if (options_.headless)
        device_ = std::make_unique<tp::HeadlessDevice>();
    else
        device_ = std::make_unique<tp::DesktopDevice>();
    device_->on_open = [this](const std::string& url) {
        if (on_open_url) on_open_url(url);
    };
    device_->data_dir = options_.data_dir;
    device_->steady_frames = options_.headless;
    device_->system_memory_mb = tp::read_system_memory_mb();
    device_->on_quit = [this] { quit_ = true; };

    engine_.seed(options_.seed);
    auto& services = engine_.services();
    services.prefs = prefs_.get();
    services.device = device_.get();
    services.settings = &settings_;

    modules_ = make_modules();
    // Modules install once the prefs, device and settings services are set, since install() may
    // use them.
    for (auto& m : modules_) m->install(*this);
    game::register_scenes(engine_);
}

GameApp::~GameApp() {
    engine_.scenes().unload_all();
    for (auto& m : modules_) m->shutdown();
}

void GameApp::start() { engine_.scenes().load_now(0); }

void GameApp::step() { step(options_.dt); }

void GameApp::step(double real_dt) {
    // The observer may change the frame time, and the engine and after_frame() both get the
    // changed value.
    if (frame_observer_) real_dt = frame_observer_->before_frame(real_dt);
    engine_.step(real_dt);
    // A write another process's lock held up lands as soon as the lock goes.
    prefs_->retry_pending(engine_.time().real_time);
    if (frame_observer_) frame_observer_->after_frame(real_dt);
}

void GameApp::run_seconds(double real_seconds) {
    // Rounded, not truncated: 1 s at 0.0166667 is 59.9999 frames and must give 60.
    const auto frames = static_cast<long>(std::llround(real_seconds / options_.dt));
    for (long i = 0; i < frames && !quit_; ++i) step();
}

size_t GameApp::downloads_in_flight() const {
    size_t n = 0;
    for (auto& m : modules_) n += m->in_flight();
    return n;
}

}  // namespace app
