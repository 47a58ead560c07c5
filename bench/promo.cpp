// Promotion feed and banner cache costs.
//   process_feed:  a feed of 1,000 slots over 9 screens: parse, reverse, the main set's two passes
//                  and the backscreen pass, beside parsing the same bytes with the JSON library alone
//                  (json_parse_only); the counter ratio_vs_json is their ratio, measured in the run.
//                  process_feed_10000 and json_parse_only_10000: the same with 10,000 slots. Every
//                  slot has an app id of its own.
//   reset_main_unchanged_feed: ResetMainBanners until the set is ready again (after one round of
//                  the rotation, so each slot's image has been seen once), with counters of the
//                  network requests and file accesses it caused (both should be 0).
//   warm_relaunch: a new manager on a warm disk cache until both sets are ready, with the image
//                  requests it sent (should be 0).
// The feed and images come from a small HTTP server on 127.0.0.1 in this process.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/net/WebClient.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/sdk/AndroidBridge.h"
#include "promo/IAS_Manager.h"
#include "promo/PromoFeed.h"

namespace {

namespace fs = std::filesystem;

// Times the promotion code in two ways. The feed benchmarks build a JSON text in memory and run
// parsing and slot selection on it with no engine. The other two run the real manager: Fixture
// owns the server and the cache folder, and Launch wires an engine to them and steps it until the
// banner sets are ready. Server, client and cache counts are read before and after the timed loop,
// and the differences become the counters. A Fixture must outlive each Launch made on it.
std::string big_feed(int slots) {
    // Working order is the feed reversed: screen 1's slots come last.
    std::string out = "{\"slots\":[";
    int written = 0;
    const int each = slots / 9;
    for (int screen = 9; screen >= 1; --screen) {
        // Screen 1 takes what the division leaves over: for 1,000 slots each is 111, eight screens
        // hold 888 and screen 1 gets 112.
        const int per = screen == 1 ? slots - 8 * each : each;
        for (int k = 0; k < per; ++k) {
            const std::string n = std::to_string(screen) + "_" + std::to_string(k);
            // The slot letter starts again after 26, so k = 0 and k = 26 on one screen share a
            // slotid; the app id and image name stay distinct because they carry k itself.
            out += std::string(written++ ? "," : "") + "{\"slotid\":\"s" + std::to_string(screen) +
                   static_cast<char>('a' + k % 26) + "\",\"adurl\":\"market://details?id=com.dravik.game" + n +
                   "\",\"imgurl\":\"http://127.0.0.1/img/g" + n + ".png?" + std::to_string(k) + "\"}";
        }
    }
    return out + "]}";
}

// These ids match every fifth slot of screen 3 in big_feed, from game3_0 to game3_95, so selection
// has 20 installed apps to deal with.
std::vector<std::string> installed_apps() {
    std::vector<std::string> v;
    for (int k = 0; k < 20; ++k) v.push_back("com.dravik.game3_" + std::to_string(k * 5));
    return v;
}

// Returns how many URLs the two passes chose, or 0 when the feed does not parse or fails the
// screen check. The caller keeps `rotation`, so what one call stores there is what the next one
// reads.
size_t process(const std::string& text, const std::vector<std::string>& installed, std::map<int, int32_t>& rotation) {
    std::string error;
    auto feed = game::parse_promo_feed(text, error);
    if (!feed) return 0;
    // The backscreen pass first, on the feed as parsed; then the main set's working order, made by
    // moving the slots as the manager does (no copy).
    std::vector<std::string> urls, images;
    game::select_backscreen_slots(*feed, installed, false, urls, images, [](int) {});
    // The slots are moved out here, so nothing below may read `feed` again.
    game::PromoFeed working = game::reversed_feed(std::move(*feed));
    if (!game::check_main_screens(working, error)) return 0;
    const std::vector<bool> skip;
    const game::MainSelectionInput in{working, "com.Quillon.Tarpeth", installed, skip};
    auto groupings = game::group_main_slots(in);
    // The two callbacks stand in for stored preferences: a key not seen before reads as 0, since
    // the map's operator[] inserts it.
    auto choice = game::choose_main_slots(
        in, groupings, [&](int k) { return rotation[k]; }, [&](int k, int32_t v) { rotation[k] = v; });
    return choice.urls.size() + urls.size();
}

void process_feed_of(benchmark::State& state, int slots) {
    const std::string text = big_feed(slots);
    const auto installed = installed_apps();
    std::map<int, int32_t> rotation;
    // The baseline in the same run: the JSON library alone on the same bytes, the two alternating.
    double json_us = 0, ours_us = 0;
    // Fewer rounds for the large feed keep this untimed part short; each sample is divided by
    // reps, so both sums end up as means.
    const int reps = slots >= 10000 ? 10 : 50;
    auto time_of = [](auto&& fn) {
        const auto t0 = std::chrono::steady_clock::now();
        fn();
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    };
    for (int i = 0; i < reps; ++i) {
        json_us += time_of([&] { benchmark::DoNotOptimize(nlohmann::json::parse(text)); }) / reps;
        ours_us += time_of([&] { benchmark::DoNotOptimize(process(text, installed, rotation)); }) / reps;
    }
    // The timed loop goes on with the rotation the rounds above left behind, so it does not start
    // from an empty map.
    for (auto _ : state) benchmark::DoNotOptimize(process(text, installed, rotation));
    state.counters["json_only_us"] = json_us;
    state.counters["process_us"] = ours_us;
    // Above 1 means slower than the library alone: 300 us against 200 us gives 1.5.
    state.counters["ratio_vs_json"] = ours_us / json_us;
    state.counters["bytes"] = static_cast<double>(text.size());
}
void process_feed(benchmark::State& state) { process_feed_of(state, 1000); }
void process_feed_10000(benchmark::State& state) { process_feed_of(state, 10000); }
BENCHMARK(process_feed)->Unit(benchmark::kMicrosecond);
BENCHMARK(process_feed_10000)->Unit(benchmark::kMicrosecond);

void json_parse_only_of(benchmark::State& state, int slots) {
    // Built once outside the loop, so that only the parsing is timed.
    const std::string text = big_feed(slots);
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
}
void json_parse_only(benchmark::State& state) { json_parse_only_of(state, 1000); }
void json_parse_only_10000(benchmark::State& state) { json_parse_only_of(state, 10000); }
BENCHMARK(json_parse_only)->Unit(benchmark::kMicrosecond);
BENCHMARK(json_parse_only_10000)->Unit(benchmark::kMicrosecond);

// A tiny HTTP/1.0 server: one thread, one request per connection, fixed bodies by path.
class MiniServer {
public:
    // The port is left at 0, so the system picks a free one and getsockname reads it back. The
    // thread starts last, in the body: the mutex and maps it uses are declared after thread_ and
    // would not exist yet if it started in the initialisers. Listening comes before it, so an
    // early client simply waits in the queue.
    MiniServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        listen(fd_, 16);
        thread_ = std::thread([this] { run(); });
    }
    ~MiniServer() {
        // The flag is set before the socket is shut down: the accept that then fails sends the
        // loop back to its test, which must already see it. The join keeps the maps alive until
        // the thread has ended.
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    void serve(const std::string& path, std::string body) {
        // The server thread may be reading the map already, as it runs from construction on.
        std::lock_guard l(m_);
        bodies_[path] = std::move(body);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Sums the requests whose path begins with `prefix`: "/img/" gives the images alone, "/" gives
    // everything. Paths answered with 404 count too.
    int requests(const std::string& prefix) const {
        std::lock_guard l(m_);
        int n = 0;
        for (auto& [p, c] : counts_)
            if (p.rfind(prefix, 0) == 0) n += c;
        return n;
    }

private:
    void run() {
        while (!stop_) {
            const int c = accept(fd_, nullptr, nullptr);
            // A failed accept goes back to the loop's test, which is also how the thread ends.
            if (c < 0) continue;
            std::string req;
            char buf[2048];
            // TCP may deliver a request in pieces, so reading goes on until the blank line that
            // ends the headers.
            while (req.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = read(c, buf, sizeof buf);
                if (n <= 0) break;
                req.append(buf, static_cast<size_t>(n));
            }
            // The offset 4 skips "GET ", so only a three-letter method fits. "GET /img/b10.png?3
            // HTTP/1.1" gives "/img/b10.png?3", and the next line cuts it to "/img/b10.png", the
            // key used by serve().
            std::string path = req.substr(4, req.find(' ', 4) - 4);
            path = path.substr(0, path.find('?'));
            std::string body, status = "404 Not Found";
            {
                // Held just long enough to count and copy the body; the slow socket writes happen
                // after it is released.
                std::lock_guard l(m_);
                ++counts_[path];
                if (auto it = bodies_.find(path); it != bodies_.end()) {
                    body = it->second;
                    status = "200 OK";
                }
            }
            const std::string head = "HTTP/1.0 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                                     "\r\nConnection: close\r\n\r\n";
            const std::string all = head + body;
            // write may take only part of the data, so the rest is sent from where it stopped; a
            // client that has gone ends the loop.
            for (size_t at = 0; at < all.size();) {
                const ssize_t n = write(c, all.data() + at, all.size() - at);
                if (n <= 0) break;
                at += static_cast<size_t>(n);
            }
            close(c);
        }
    }
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    // Guards bodies_ and counts_, which the server thread and the benchmark's thread share;
    // mutable so that the const requests() can lock it.
    mutable std::mutex m_;
    std::map<std::string, std::string> bodies_;
    std::map<std::string, int> counts_;
};

// Gives an empty string when the image cannot be opened. The path comes from __FILE__, so the
// source tree must still be where it was at build time.
std::string small_png() {
    // A banner of the demo data, next to this file in the source tree.
    const fs::path image = fs::path(__FILE__).parent_path().parent_path() / "demo/promo/img/skyracer.png";
    std::FILE* f = std::fopen(image.c_str(), "rb");
    std::string out;
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

// One run of the app, with just the services set below. The engine holds raw pointers to the
// members declared above it, and since members are destroyed in reverse order, it goes before
// them. The lambdas capture `this`, so a Launch must stay where it was built.
struct Launch {
    std::unique_ptr<tp::PrefsStore> prefs = tp::PrefsStore::in_memory();
    tp::HeadlessDevice device;
    tp::Settings settings;
    tp::WebClient web;
    tp::DesktopAndroidBridge bridge;
    tp::Engine engine;
    // Owned by the scene, and set while the scene is built.
    game::IAS_Manager* m = nullptr;

    Launch(const fs::path& dir, const std::string& feed_url) {
        // The folder is the only thing that carries over between launches; the preferences are in
        // memory and start empty each time.
        device.data_dir = dir;
        settings.promo_feed_url = settings.promo_backscreen_feed_url = feed_url;
        auto& s = engine.services();
        s.prefs = prefs.get();
        s.device = &device;
        s.settings = &settings;
        s.web = &web;
        s.android = &bridge;
        // Nothing else here polls the client, so its replies are handled only while until() steps
        // the engine.
        engine.add_frame_hook([this] { web.poll(); });
        engine.scenes().register_scene({1, "Promo", {[this](tp::Scene& sc) {
                                            m = &sc.create_object("IAS_Manager").add_component<game::IAS_Manager>();
                                            m->isAd1 = m->isAd2 = m->isAd3 = true;
                                        }}});
        // The services must be in place before this, because loading creates the manager; the
        // callers use `m` straight after construction.
        engine.scenes().load_now(1);
    }
    ~Launch() {
        // Unloads while every service is still alive, before any member is destroyed.
        engine.scenes().unload_all();
    }
    // Steps the engine until the condition holds, or gives up after ten seconds of real time. The
    // condition is tested first, so one that already holds costs no frame. Frames follow each
    // other without sleeping, so game time may run well ahead of the clock.
    bool until(const std::function<bool()>& pred) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            engine.step(1.0 / 60.0);
        }
        return true;
    }
    bool both_ready() { return until([this] { return m->Main_IASReady() && m->Backscreen_IASReady(); }); }
};

struct Fixture {
    MiniServer server;
    fs::path dir;
    Fixture() {
        // The process id keeps two runs at once out of each other's folder; clearing it first
        // drops leftovers under the same id, so the first launch finds no cache.
        dir = fs::temp_directory_path() / ("tarpeth-bench-promo-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string png = small_png();
        std::string feed = "{\"slots\":[";
        int n = 0;
        // Twelve slots, four on each of three screens, with screen 1 last as in big_feed. All
        // images have the same bytes but a path of their own, so each is a separate request.
        for (int screen = 3; screen >= 1; --screen)
            for (int k = 0; k < 4; ++k) {
                const std::string name = "/img/b" + std::to_string(screen) + std::to_string(k) + ".png";
                server.serve(name, png);
                // The "?3" is part of the URL the manager sees, but the server drops it before the
                // lookup, so the image is found under its plain name.
                feed += std::string(n++ ? "," : "") + "{\"slotid\":\"s" + std::to_string(screen) + std::to_string(k) +
                        "\",\"adurl\":\"market://details?id=com.dravik.b" + std::to_string(screen) +
                        std::to_string(k) + "\",\"imgurl\":\"" + server.url(name) + "?3\"}";
            }
        server.serve("/ad/1.json", feed + "]}");
    }
    ~Fixture() { fs::remove_all(dir); }
};

void reset_main_unchanged_feed(benchmark::State& state) {
    Fixture fx;
    // Declared after the fixture, so it shuts down while the server and the folder still exist.
    Launch launch(fx.dir, fx.server.url("/ad/1.json"));
    // Without the banner file the server would hand out empty images and the counts would mean
    // nothing.
    if (!launch.both_ready() || small_png().empty()) return state.SkipWithError("the sets did not load");
    // One round of the rotation first: every slot's image has then been loaded once, as in play.
    for (int i = 0; i < 4; ++i) {
        // Four resets match the four slots per screen in Fixture; the two numbers have to change
        // together.
        launch.m->ResetMainBanners();
        if (!launch.until([&] { return launch.m->Main_IASReady(); })) return state.SkipWithError("no reload");
    }
    // Starting values, taken after the warm-up so that its own loading is not counted.
    const int requests = fx.server.requests("/");
    const uint64_t net = launch.web.stats().network_requests + launch.web.stats().file_requests;
    const uint64_t files = launch.m->cache().file_accesses();
    for (auto _ : state) {
        launch.m->ResetMainBanners();
        if (!launch.until([&] { return launch.m->Main_IASReady(); })) return state.SkipWithError("no reload");
    }
    // Counted at the server, over the whole run and not per pass. The client's own count below
    // also shows requests that never arrived there.
    state.counters["network_requests"] = fx.server.requests("/") - requests;
    state.counters["client_requests"] =
        static_cast<double>(launch.web.stats().network_requests + launch.web.stats().file_requests - net);
    state.counters["file_accesses"] = static_cast<double>(launch.m->cache().file_accesses() - files);
}
BENCHMARK(reset_main_unchanged_feed)->Unit(benchmark::kMicrosecond);

void warm_relaunch(benchmark::State& state) {
    Fixture fx;
    {
        // The inner block destroys this launch before the loop begins, leaving only the files it
        // wrote in the folder.
        Launch cold(fx.dir, fx.server.url("/ad/1.json"));
        if (!cold.both_ready()) return state.SkipWithError("the cold launch did not load");
    }
    // The cold launch's requests are subtracted later, so that only the warm ones show.
    const int images = fx.server.requests("/img/");
    const int feeds = fx.server.requests("/ad/");
    int launches = 0;
    double cache_reads = 0;
    for (auto _ : state) {
        // Each pass times a whole launch, from building the engine to tearing it down at the end
        // of the loop body.
        Launch warm(fx.dir, fx.server.url("/ad/1.json"));
        if (!warm.both_ready()) return state.SkipWithError("the warm launch did not load");
        // Overwritten on each pass, so the counter shows the last launch's reads and needs no
        // division, unlike the feed requests, which add up over all launches.
        cache_reads = static_cast<double>(warm.m->cache_reads());
        ++launches;
    }
    state.counters["image_requests"] = fx.server.requests("/img/") - images;
    state.counters["feed_requests_per_launch"] = static_cast<double>(fx.server.requests("/ad/") - feeds) / launches;
    state.counters["cache_reads_per_launch"] = cache_reads;
}
BENCHMARK(warm_relaunch)->Unit(benchmark::kMillisecond);

}  // namespace
