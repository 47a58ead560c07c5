// Test fixtures for the promotion banners: a real HTTP server on 127.0.0.1 (cpp-httplib, its own
// port, counting the requests per path), tiny PNG images, and a bare engine wired with a store, a
// headless device on a temporary data directory, the web client and the desktop Android bridge.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/net/WebClient.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/sdk/AndroidBridge.h"
#include "platform/sdk/PackageLister.h"
#include "promo/IAS_Manager.h"

namespace promo_test {

// A PNG of width x height (RGBA, stored deflate blocks: no compressor needed).
std::string make_png(int width, int height, uint8_t shade = 128);

// A fresh directory under the system's temp folder, removed with the object.
struct TempDir {
    TempDir();
    ~TempDir();
    std::filesystem::path path;
};

class TestServer {
public:
    TestServer();
    ~TestServer();

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int port() const { return port_; }

    // Serves `body` at `path` (later calls replace it). status 200 unless given.
    void serve(const std::string& path, std::string body, std::string type = "application/octet-stream",
               int status = 200);
    // An image at /img/NAME.png that is `width` pixels wide (tests tell images apart by width).
    std::string serve_image(const std::string& name, int width);

    int count(const std::string& path) const;  // requests seen for path (query left out)
    int count_prefix(const std::string& prefix) const;
    int total() const;

    httplib::Server& raw() { return server_; }

private:
    struct Entry {
        std::string body, type;
        int status = 200;
    };
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, Entry> content_;
    std::map<std::string, int> counts_;
};

// A feed slot as JSON text.
std::string slot(const std::string& slotid, const std::string& adurl, const std::string& imgurl);
std::string feed(const std::vector<std::string>& slots);

struct PromoWorld {
    explicit PromoWorld(std::filesystem::path data_dir, tp::PackageLister* lister = nullptr);
    ~PromoWorld();

    // Builds a scene holding a manager; setup runs before the manager wakes.
    game::IAS_Manager& make_manager(const std::function<void(game::IAS_Manager&)>& setup = {},
                                    const std::function<void(tp::Scene&)>& more = {});
    void frames(int n);
    // Steps frames until pred holds; false after 10 s of wall clock.
    bool run_until(const std::function<bool()>& pred);
    // Both sets ready (or the routine ended): frames until no download is in flight for a while.
    void settle();

    std::vector<std::string> hooks;  // messages handed to the manager's DebugLog
    bool hooked(const std::string& text) const;

    std::unique_ptr<tp::PrefsStore> prefs = tp::PrefsStore::in_memory();
    tp::HeadlessDevice device;
    tp::Settings settings;
    tp::WebClient web{tp::WebClientOptions{2000, 2, 10000, 5}};
    tp::DesktopAndroidBridge bridge;
    tp::Engine engine;  // last: it goes first, with the routines that hold requests
    game::IAS_Manager* manager = nullptr;
};

}  // namespace promo_test
