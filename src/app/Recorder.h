// Recorder: writes a played session down as a runner script that replays it, frame by frame, as
// it goes. It watches the app between frames (what the host fed Input, the network and pause
// switches, the simulated ad network, scripted answers) and during them (downloads finishing), and
// writes each as the runner command that does the same at the same point: `press`, `key`, `axis`,
// `hold`, `drag`, `scroll`, `net`, `ads`, `pause`/`resume`, `download`, and the real frame times as
// `frames N` or `step T ...`. The file is flushed after every frame, so a crash leaves a script
// that replays up to the last frame.
// Depends on the app (GameApp, its engine, the simulated ad network, the web client); no SDL, so
// any host that steps a GameApp can record. Limits: the banner image cache already on disk is not
// part of the recording (its reads are, as their outcome); replays start from an empty data
// directory, to which the recording writes the stored values it started with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameApp.h"
#include "platform/net/WebClient.h"

namespace tp {
class SimulatedAdNetwork;
}

namespace app {

class Recorder : public FrameObserver {
public:
    // Starts FILE afresh; null, after a message on standard error, when it cannot be written.
    static std::unique_ptr<Recorder> open(const std::filesystem::path& file, GameApp& app);
    ~Recorder() override;  // finishes the file with how to replay it
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    double before_frame(double real_dt) override;
    void after_frame(double real_dt) override;

    // A comment at this point of the session (what the host knows and a reader wants to see).
    void note(std::string_view text);

    // A real frame time to the microsecond: the player steps with what the file says.
    static double rounded(double real_dt);

private:
    Recorder(std::ofstream out, std::filesystem::path file, GameApp& app);
    struct AdState {
        bool shown = false;
        size_t granted = 0;  // rewards granted so far
        size_t closed = 0;   // adverts closed so far
        bool operator==(const AdState&) const = default;
    };
    AdState ad_state() const;
    void write_header();
    void line(const std::string& text);        // a whole line before the open frame line
    void frame_line(double real_dt);           // this frame's time, on the open frame line
    void close_frame_line();
    void flush();
    void watch_between_frames();
    std::string replay_command() const;

    std::ofstream out_;
    std::filesystem::path file_;
    GameApp& app_;
    tp::SimulatedAdNetwork* ads_ = nullptr;
    bool seekable_ = false;
    bool write_failed_ = false;

    // The open last line: `frames N` at the runner's frame time, or `step T ...`.
    std::string open_line_;
    std::streampos open_at_ = 0;
    long open_frames_ = 0;
    bool open_is_step_ = false;
    double runner_dt_ = 0.0;

    // What the last frame left, to see what changed before the next.
    std::vector<std::pair<std::string, int32_t>> prefs_;  // in key order
    std::set<std::string, std::less<>> held_keys_;
    std::map<std::string, float, std::less<>> axes_;
    std::set<std::string, std::less<>> held_buttons_;
    bool reachable_ = true;
    bool fill_ = true;
    double latency_ = 0.0;
    double reward_seconds_ = 0.0;
    AdState ad_{};
    int scene_ = -1;
    std::vector<tp::WebOutcome> finished_;  // downloads finished in this frame
    long frames_ = 0;
    double seconds_ = 0.0;
};

// The runner commands a recording needs beyond the plain ones: `dt SECONDS`, `step T1 [T2 ...]`,
// `seed N` (RecordCommands.cpp; `net replay` and `download` belong to the net module).
class CommandTable;
void add_replay_commands(CommandTable& table);

// The runner's `download URL STATUS BODY [too_large] [error=TEXT] [request=N]` line for an outcome, and back.
std::string download_line(const tp::WebOutcome& outcome);
std::optional<tp::WebOutcome> parse_download_line(const std::vector<std::string>& args);

}  // namespace app
