// GameApp: one running game with its services wired in: the store, the device, settings, the
// advert and analytics SDKs, the web client. The headless runner, the desktop player and the
// scenario tests all start the game through it. Subsystems plug in as AppModules: each installs
// its services and may add runner commands of its own (`ads ...`, `net ...`).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/prefs/PrefsStore.h"

namespace app {

struct AppOptions {
    std::filesystem::path data_dir;    // empty: the user's data directory
    std::filesystem::path settings_file;
    std::optional<std::string> settings_json;  // tests: settings text instead of a file
    double dt = 0.0166667;             // headless frame time
    uint32_t seed = 20261222u;
    bool headless = true;
    // Run by a script (headless or not): the game's clocks, not the system's, decide what depends
    // on the date, so a run repeats.
    bool scripted = false;
    bool in_memory_prefs = false;      // tests that need no disk
    glm::ivec2 screen{1280, 720};      // pixels the runner lays the UI out for (the player: its window)
};

class GameApp;
class CommandTable;

// Sees every frame the app steps, whoever steps it (a session recorder).
class FrameObserver {
public:
    virtual ~FrameObserver() = default;
    // Before the frame: returns the frame time to step with (the recorder rounds it to what it writes).
    virtual double before_frame(double real_dt) = 0;
    virtual void after_frame(double real_dt) = 0;
};

class AppModule {
public:
    virtual ~AppModule() = default;
    virtual void install(GameApp& app) = 0;
    // Adds the runner commands this module answers (RunnerCommands.h).
    virtual void add_commands(CommandTable& /*table*/) {}
    // Downloads still under way (the runner's settle waits for 0).
    virtual size_t in_flight() const { return 0; }
    // Tears down before the engine goes (threads joined, handlers dropped).
    virtual void shutdown() {}
};

class GameApp {
public:
    explicit GameApp(AppOptions options);
    ~GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    tp::Engine& engine() { return engine_; }
    const AppOptions& options() const { return options_; }
    tp::Settings& settings() { return settings_; }
    tp::PrefsStore& prefs() { return *prefs_; }
    tp::Device& device() { return *device_; }
    const std::vector<std::unique_ptr<AppModule>>& modules() const { return modules_; }
    template <class T>
    T* module() const {
        for (auto& m : modules_)
            if (auto* t = dynamic_cast<T*>(m.get())) return t;
        return nullptr;
    }

    void start();               // loads scene 0
    void step();                // one frame of options().dt
    void step(double real_dt);
    void set_frame_time(double dt) { options_.dt = dt; }  // the runner's `dt`
    void set_frame_observer(FrameObserver* observer) { frame_observer_ = observer; }
    void run_seconds(double real_seconds);
    size_t downloads_in_flight() const;

    bool quit_requested() const { return quit_; }
    // The screen the UI is laid out for: the option in the runner, the window's drawable in the player.
    glm::ivec2 screen() const { return options_.screen; }
    void set_screen(glm::ivec2 pixels) { options_.screen = pixels; }
    std::function<void(const std::string& url)> on_open_url;  // a scripted run prints it

    // Owns an object for the app's lifetime (modules keep their SDK objects here).
    template <class T>
    T& keep(std::unique_ptr<T> object) {
        T& ref = *object;
        kept_.push_back(std::shared_ptr<void>(std::move(object)));
        return ref;
    }

private:
    AppOptions options_;
    tp::Settings settings_;
    std::unique_ptr<tp::PrefsStore> prefs_;
    std::unique_ptr<tp::Device> device_;
    std::vector<std::unique_ptr<AppModule>> modules_;
    std::vector<std::shared_ptr<void>> kept_;
    tp::Engine engine_;
    FrameObserver* frame_observer_ = nullptr;
    bool quit_ = false;
};

// The modules of the game, in install order (Modules.cpp).
std::vector<std::unique_ptr<AppModule>> make_modules();

}  // namespace app
