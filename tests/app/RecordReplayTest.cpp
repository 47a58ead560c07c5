// A session recorded with --record replays in the headless runner to the same state: the player's
// session end to end, downloads answered from the file with the server gone, a file cut short as a
// crash leaves it, and the download lines' own format.
#include <httplib.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/GameApp.h"
#include "app/Recorder.h"
#include "app/RunnerCommands.h"
#include "app/ScriptRunner.h"
#include "support/RunBinary.h"

namespace {

namespace fs = std::filesystem;

using tp::test::CommandResult;
using tp::test::kTarpethBinary;
using tp::test::run_command;

struct Dir {
    fs::path path;
    Dir() {
        char pattern[] = "/tmp/tarpeth-record-XXXXXX";
        if (mkdtemp(pattern)) path = pattern;
    }
    ~Dir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix,
                                        const std::string& except = "\x01") {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0 && line.rfind(except, 0) != 0) out.push_back(line);
    return out;
}

std::string last_line(const std::string& text) {
    const auto end = text.find_last_not_of('\n');
    if (end == std::string::npos) return {};
    const auto start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// The numbers of `key=a,b,c` in a `get` line.
std::vector<double> field(const std::string& line, const std::string& key) {
    std::vector<double> v;
    const auto at = line.find(" " + key + "=");
    if (at == std::string::npos) return v;
    std::istringstream in(line.substr(at + key.size() + 2));
    for (double x; in >> x;) {
        v.push_back(x);
        if (in.peek() != ',') break;
        in.get();
    }
    return v;
}

// Puts `query` before the first line of `text` that is exactly `marker` (an input line of the
// recording: the query then reads the state at the same frame as in the recorded session).
std::string insert_before(std::string text, const std::string& marker, const std::string& query) {
    const auto at = text.find("\n" + marker + "\n");
    if (at == std::string::npos) return text + "\n# marker not found: " + marker + "\n";
    return text.insert(at + 1, query + "\n");
}

// What both runs print at the end: the scene, the stored values, the garage.
const char* kSnapshot =
    "scene\n"
    "prefs Cash\n"
    "prefs PolicyCheck\n"
    "prefs npa\n"
    "prefs TotoalWatchedVideos\n"
    "prefs AdForFuel\n"
    "prefs home\n"
    "prefs MainMenu\n"
    "get GaragePanel\n"
    "get CarNoText\n"
    "ads state\n";

// Consent (a tap, as a finger gives it), garage, a drive through coins, a flight, the fuel window,
// a rewarded video, the garage.
// Frames of 0.05 s (and a stretch of 0.1 s) keep the drawn frames few; `step` gives frames of
// varying length, as a real session has.
const char* kSession = R"(prefs Tutorial 1
dt 0.05
frames 2
tap 215 137
frames 1
wait 3
press MainMenuToGarage
wait 3
press AdClose
frames 1
drag 12 -4
scroll 0.3
wait 0.5
press Play
wait 4
key W down
step 0.04 0.06 0.033 0.071 0.05
wait 1.2
axis Horizontal 0.15
wait 0.4
axis Horizontal 0
wait 1
axis Horizontal -0.15
wait 0.4
axis Horizontal 0
wait 3
get PlayerPrefabs[0]
press Fly
wait 4
get PlayerPrefabs[0]
net off
wait 1
net on
key W up
dt 0.1
wait 178
dt 0.05
wait 2
get Fuel_Panel
press AdClose
wait 6
press OnClickFuelFill
wait 1
press OpenVideoPanelFuel
frames 1
press WatchAdBtn
wait 6.5
get extraFuelFillImg
press AdClose
wait 1
press Home
wait 1
pause
frames 3
resume
wait 1
)";

TEST(RecordReplay, a_player_session_replayed_headless_reaches_the_same_scene_values_vehicle_and_log) {
    if (!fs::exists(kTarpethBinary)) GTEST_SKIP() << "no tarpeth binary at " << kTarpethBinary;
    Dir dir;
    ASSERT_FALSE(dir.path.empty());
    std::ofstream(dir.path / "play.tarpeth") << kSession << kSnapshot << "quit\n";
    // A small window, drawn on one software thread at the lowest priority: the tests that run beside
    // it and time their own frames keep the processor.
    const CommandResult play = run_command(
        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 TARPETH_WINDOW=320x180 "
        "LP_NUM_THREADS=1 nice -n 19 " +
        std::string(kTarpethBinary) + " --data-dir " + (dir.path / "play").string() + " --record " +
        (dir.path / "session.tarpeth").string() + " --script " + (dir.path / "play.tarpeth").string());
    if (play.exit_code == 2 && play.output.find("built without the desktop player") != std::string::npos)
        GTEST_SKIP() << "tarpeth was built without the player";
    ASSERT_EQ(play.exit_code, 0) << play.output;

    const std::string recording = read(dir.path / "session.tarpeth");
    // The tap on the consent's Continue, pressed by the name of the button it reached.
    ASSERT_NE(recording.find("\npress Continue\n"), std::string::npos) << recording;
    EXPECT_EQ(last_line(recording).rfind("# Replay it: tarpeth --headless", 0), 0u) << last_line(recording);
    for (const char* input : {"step 0.04 0.06 0.033 0.071", "key W down", "axis Horizontal 0.15",
                              "drag 12 -4 queue", "scroll 0.3 queue", "net off", "net on", "pause", "resume",
                              "key W up", "dt 0.1", "press WatchAdBtn", "press AdClose"})
        EXPECT_NE(recording.find("\n" + std::string(input) + "\n"), std::string::npos) << input;

    // The replay reads the vehicle where the player's script read it: just before the same inputs.
    std::string replay = insert_before(recording, "press Fly", "get PlayerPrefabs[0]");
    replay = insert_before(replay, "net off", "get PlayerPrefabs[0]");
    replay = insert_before(replay, "press OnClickFuelFill", "get Fuel_Panel");
    std::ofstream(dir.path / "replay.tarpeth") << replay << "\n" << kSnapshot;
    // As the file's closing comment says: the player's window is the screen the UI was laid out for.
    EXPECT_NE(last_line(recording).find(" --screen 320x180 "), std::string::npos) << last_line(recording);
    const CommandResult again = run_command(std::string(kTarpethBinary) + " --headless --screen 320x180 --data-dir " +
                                (dir.path / "replay").string() + " --script " + (dir.path / "replay.tarpeth").string());
    ASSERT_EQ(again.exit_code, 0) << again.output;

    const auto vehicle_played = lines_starting(play.output, "get PlayerPrefabs[0]");
    const auto vehicle_replayed = lines_starting(again.output, "get PlayerPrefabs[0]");
    ASSERT_EQ(vehicle_played.size(), 2u) << play.output;
    ASSERT_EQ(vehicle_replayed.size(), 2u) << again.output;
    EXPECT_NE(vehicle_played[1].find("mode=Aeroplane"), std::string::npos) << vehicle_played[1];
    for (size_t i = 0; i < 2; ++i) {
        for (const char* key : {"pos", "rot", "speed"}) {
            const auto a = field(vehicle_played[i], key), b = field(vehicle_replayed[i], key);
            ASSERT_EQ(a.size(), b.size()) << key << "\n" << vehicle_played[i] << "\n" << vehicle_replayed[i];
            ASSERT_FALSE(a.empty()) << key;
            for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], 1e-4) << key << " of " << vehicle_played[i];
        }
    }

    // The end: the same scene, stored values, garage and adverts, line for line.
    auto tail = [](const std::string& out) {
        std::vector<std::string> t;
        for (const char* p : {"scene ", "prefs ", "get GaragePanel", "get CarNoText", "ads "})
            for (auto& l : lines_starting(out, p)) t.push_back(l);
        return t;
    };
    const auto end_played = tail(play.output), end_replayed = tail(again.output);
    EXPECT_EQ(end_played, end_replayed);
    EXPECT_NE(std::find(end_played.begin(), end_played.end(), "scene 1 Menu"), end_played.end());
    EXPECT_NE(std::find_if(end_played.begin(), end_played.end(),
                           [](auto& l) { return l.rfind("get GaragePanel active=1", 0) == 0; }),
              end_played.end());
    const auto cash = std::find_if(end_played.begin(), end_played.end(),
                                   [](auto& l) { return l.rfind("prefs Cash = ", 0) == 0; });
    ASSERT_NE(cash, end_played.end());
    EXPECT_GT(std::stoi(cash->substr(13)), 0) << "the drive picked up no coin";
    EXPECT_EQ(lines_starting(play.output, "get Fuel_Panel"), lines_starting(again.output, "get Fuel_Panel"));
    EXPECT_EQ(lines_starting(play.output, "get extraFuelFillImg").size(), 1u);

    // Every line the game logged, in the same order (the player's own GL line aside).
    EXPECT_EQ(lines_starting(play.output, "log: ", "log: Player:"), lines_starting(again.output, "log: "));
    EXPECT_TRUE(lines_starting(again.output, "error:").empty()) << again.output;
}

// A feed and a banner image on 127.0.0.1, served until the test stops it.
class PromoServer {
public:
    PromoServer() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        const std::string img = read(fs::path(TARPETH_SOURCE_DIR) / "demo/promo/img/cargoplane.png");
        // Slots of each screen run last one first, the screens in order from the menu's.
        std::string feed = R"({"slots":[)";
        int n = 0;
        for (const char* id : {"play32", "play31", "garage22", "garage21", "menu12", "menu11"}) {
            feed += std::string(n ? "," : "") + slot(id, n % 2 ? "img/a.png" : "img/b.png");
            ++n;
        }
        feed += "]}";
        server_.Get("/ad/1.json", [feed](const httplib::Request&, httplib::Response& r) {
            r.set_content(feed, "application/json");
        });
        server_.Get(R"(/img/.*)", [img](const httplib::Request&, httplib::Response& r) {
            r.set_content(img, "image/png");
        });
    }
    ~PromoServer() { stop(); }
    void stop() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + path; }

private:
    std::string slot(const std::string& id, const std::string& img) const {
        return R"({"slotid":")" + id + R"(","adurl":"market://details?id=com.example.)" + id + R"(","imgurl":")" +
               url(img) + R"("})";
    }
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

std::string run_script(app::GameApp& game, const std::string& script) {
    std::ostringstream out;
    app::ScriptRunner runner(game, out);
    std::istringstream in(script);
    runner.run(in);
    return out.str();
}

TEST(RecordReplay, downloads_replay_from_the_file_with_the_server_gone_and_a_file_cut_short_still_replays) {
    Dir dir;
    ASSERT_FALSE(dir.path.empty());
    PromoServer server;
    const std::string settings = R"({"promo_feed_url":")" + server.url("ad/1.json") +
                                 R"(","promo_backscreen_feed_url":")" + server.url("ad/1.json") + R"("})";
    const char* queries = "get MenuBanner\nget IAS_Manager\nprefs IAS_ADSlot_0\n";
    const fs::path file = dir.path / "promo.tarpeth";
    std::string recorded_out, recording;
    {
        app::GameApp game(app::AppOptions{.data_dir = dir.path / "rec", .settings_json = settings});
        std::ostringstream out;
        app::ScriptRunner runner(game, out);
        game.start();
        auto recorder = app::Recorder::open(file, game);
        ASSERT_TRUE(recorder);
        std::istringstream script(std::string("prefs review 5\nwait 2.5\nsettle\nframes 2\nkey G\nframes 1\n"
                                              "settle\nframes 2\n") + queries);
        runner.run(script);
        recorded_out = out.str();
        // Read while the session is still open, as a crash would leave it: no closing lines yet.
        recording = read(file);
    }
    server.stop();
    ASSERT_NE(recording.find("\ndownload " + server.url("ad/1.json") + " 200 "), std::string::npos) << recording;
    ASSERT_NE(recording.find("\ndownload " + server.url("img/a.png") + " 200 "), std::string::npos) << recording;
    EXPECT_EQ(recording.find("# End of the session"), std::string::npos);
    EXPECT_NE(recorded_out.find("get MenuBanner active=1"), std::string::npos) << recorded_out;

    app::GameApp game(app::AppOptions{.data_dir = dir.path / "replay", .settings_json = settings});
    game.start();
    const std::string replayed_out = run_script(game, recording + "\n" + queries);
    EXPECT_EQ(lines_starting(recorded_out, "get "), lines_starting(replayed_out, "get "));
    EXPECT_EQ(lines_starting(recorded_out, "prefs IAS"), lines_starting(replayed_out, "prefs IAS"));
    // The log names the data directory the banners are cached in: the only difference allowed.
    auto logged = lines_starting(replayed_out, "log: ");
    for (auto& l : logged)
        if (auto at = l.find((dir.path / "replay").string()); at != std::string::npos)
            l.replace(at, (dir.path / "replay").string().size(), (dir.path / "rec").string());
    EXPECT_EQ(lines_starting(recorded_out, "log: "), logged);
    EXPECT_TRUE(lines_starting(replayed_out, "error:").empty()) << replayed_out;

    // With the recorder gone the file ends saying how to replay it.
    const std::string closed = read(file);
    EXPECT_NE(closed.find("# End of the session"), std::string::npos);
    EXPECT_EQ(last_line(closed).rfind("# Replay it: tarpeth --headless", 0), 0u) << last_line(closed);
}

TEST(RecordReplay, answers_and_switches_given_between_two_frames_are_written_where_they_were_given) {
    Dir dir;
    ASSERT_FALSE(dir.path.empty());
    const fs::path file = dir.path / "between.tarpeth";
    const char* queries = "prefs Extra\nprefs PolicyCheck\nads state\nscene\n";
    std::string recorded_out;
    {
        app::GameApp game(app::AppOptions{.data_dir = dir.path / "rec", .in_memory_prefs = true});
        std::ostringstream out;
        app::ScriptRunner runner(game, out);
        game.start();
        auto recorder = app::Recorder::open(file, game);
        ASSERT_TRUE(recorder);
        // A script's own answers and switches, each between the same two frames as a pause with no
        // frame before its resume.
        std::istringstream script(std::string(
            "frames 1\npress Continue\nwait 3\npress MainMenuToGarage\nwait 3\nads close\npause\nresume\n"
            "prefs Extra 7\nads latency 0.25\nads fill off\nwait 1\nads fill on\nwait 1\n") + queries);
        runner.run(script);
        recorded_out = out.str();
    }
    const std::string recording = read(file);
    const auto at = recording.find("\nads close\npause\nresume\nprefs Extra 7\nads fill off\nads latency 0.25\n");
    EXPECT_NE(at, std::string::npos) << recording;
    EXPECT_NE(recording.find("\nads fill on\n", at), std::string::npos) << recording;
    EXPECT_NE(recording.find("# advert on screen: interstitial"), std::string::npos) << recording;

    app::GameApp game(app::AppOptions{.data_dir = dir.path / "replay", .in_memory_prefs = true});
    game.start();
    const std::string replayed_out = run_script(game, recording + "\n" + queries);
    for (const char* p : {"prefs ", "ads ", "scene ", "log: "})
        EXPECT_EQ(lines_starting(recorded_out, p), lines_starting(replayed_out, p)) << p;
    EXPECT_NE(recorded_out.find("prefs Extra = 7"), std::string::npos);
    EXPECT_TRUE(lines_starting(replayed_out, "error:").empty()) << replayed_out;
}

// Every key name SDL gives (scancodes, as the player reads keys, and key codes), held and let go
// in a recorded session, replays: the names hold spaces, `%`, `#` and `_`-free words alike.
TEST(RecordReplay, every_key_name_sdl_knows_is_written_as_one_word_and_replays_to_the_same_keys) {
    std::set<std::string> names{"Left Shift", "a_b", "50%", "x\ty"};
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        names.insert(SDL_GetScancodeName(static_cast<SDL_Scancode>(sc)));
        names.insert(SDL_GetKeyName(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc))));
    }
    names.erase("");
    ASSERT_GT(names.size(), 200u);
    for (const std::string& name : names) {
        const std::string word = app::key_word(name);
        ASSERT_EQ(app::split_words("key " + word + " down").size(), 3u) << name;
        ASSERT_EQ(app::key_name(word), name) << word;
    }

    Dir dir;
    ASSERT_FALSE(dir.path.empty());
    const fs::path file = dir.path / "keys.tarpeth";
    std::set<std::string> held;
    {
        app::GameApp game(app::AppOptions{.data_dir = dir.path / "rec", .in_memory_prefs = true});
        game.start();
        auto recorder = app::Recorder::open(file, game);
        ASSERT_TRUE(recorder);
        tp::Input& in = game.engine().input();
        for (const std::string& name : names) {  // as the player feeds them: tapped, then held
            in.queue_key_down(name);
            game.step();
            in.set_key_held(name, true);
        }
        game.step();
        in.set_key_held("Left Shift", false);
        game.step();
        for (const auto& k : in.held_keys()) held.insert(k);
    }
    app::GameApp game(app::AppOptions{.data_dir = dir.path / "replay", .in_memory_prefs = true});
    game.start();
    const std::string out = run_script(game, read(file));
    EXPECT_TRUE(lines_starting(out, "error:").empty()) << out.substr(0, 2000);
    std::set<std::string> replayed;
    for (const auto& k : game.engine().input().held_keys()) replayed.insert(k);
    EXPECT_EQ(replayed, held);
    EXPECT_EQ(held.count("Left Shift"), 0u);
    EXPECT_EQ(held.count("Keypad 1"), 1u);
}

// Values written into a recording come from outside (a settings path, keys in the store): none may
// start a line of its own there.
TEST(RecordReplay, a_newline_in_a_recorded_value_never_becomes_a_line_of_the_script) {
    Dir dir;
    ASSERT_FALSE(dir.path.empty());
    const fs::path settings = dir.path / "s\nprefs Cash 999999\n.json";
    std::ofstream(settings) << "{}";
    const fs::path file = dir.path / "inject.tarpeth";
    {
        app::GameApp game(app::AppOptions{.data_dir = dir.path / "rec", .settings_file = settings});
        game.prefs().set_int("odd key\nprefs Cash 888888", 3);
        game.start();
        auto recorder = app::Recorder::open(file, game);
        ASSERT_TRUE(recorder);
        game.step();
    }
    const std::string recording = read(file);
    EXPECT_TRUE(lines_starting(recording, "prefs Cash").empty()) << recording;
    EXPECT_NE(
        recording.find("--settings '" + dir.path.string() + "/s'$'\\x0A''prefs Cash 999999'$'\\x0A''.json'"),
        std::string::npos)
        << recording;
    app::GameApp game(app::AppOptions{.data_dir = dir.path / "replay", .in_memory_prefs = true});
    game.start();
    const std::string out =
        run_script(game, recording + "\nprefs Cash\nprefs odd_key%0Aprefs%20Cash%20888888\n");
    EXPECT_NE(out.find("prefs Cash unset"), std::string::npos) << out;
    EXPECT_EQ(game.prefs().get_int("odd key\nprefs Cash 888888", 0), 3) << out;
}

TEST(RecordReplay, recording_over_the_script_being_run_is_refused_and_the_script_kept) {
    if (!fs::exists(kTarpethBinary)) GTEST_SKIP() << "no tarpeth binary at " << kTarpethBinary;
    Dir dir;
    ASSERT_FALSE(dir.path.empty());
    const fs::path script = dir.path / "s.tarpeth";
    std::ofstream(script) << "frames 1\n";
    const CommandResult r = run_command(std::string(kTarpethBinary) + " --headless --data-dir " + (dir.path / "d").string() +
                            " --script " + script.string() + " --record " + (dir.path / "." / "s.tarpeth").string());
    EXPECT_EQ(r.exit_code, 2) << r.output;
    EXPECT_NE(r.output.find("is the script itself"), std::string::npos) << r.output;
    EXPECT_EQ(read(script), "frames 1\n");
}

TEST(RecordReplay, download_lines_carry_any_body_and_error_text_there_and_back) {
    const std::string binary("\x00\xff\x10 \n=", 6);
    for (const tp::WebOutcome& o : {tp::WebOutcome{"http://h/a b%", 200, "", "", false},
                                    tp::WebOutcome{"http://h/x", 200, "a", "", false},
                                    tp::WebOutcome{"http://h/x", 200, "ab", "", false},
                                    tp::WebOutcome{"http://h/x", 200, binary, "", false},
                                    tp::WebOutcome{"http://h/x", 404, "gone", "HTTP 404", false},
                                    tp::WebOutcome{"http://h/x", 0, "", "a  100% \t fail", true, 7}}) {
        const std::string line = app::download_line(o);
        SCOPED_TRACE(line);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        const auto back = app::parse_download_line(app::split_words(line));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->url, o.url);
        EXPECT_EQ(back->status, o.status);
        EXPECT_EQ(back->body, o.body);
        EXPECT_EQ(back->error, o.error);
        EXPECT_EQ(back->too_large, o.too_large);
        EXPECT_EQ(back->request, o.request);
    }
    for (const char* bad : {"download http://h 200", "download http://h x -", "download http://h 200 abc",
                            "download http://h 200 -  surprise", "download http://h 200 - error=%4", "download http://h 200 ab=c",
                            "download http://h 200 - request=0", "download http://h 200 - request=x"})
        EXPECT_FALSE(app::parse_download_line(app::split_words(bad))) << bad;
}

}  // namespace
