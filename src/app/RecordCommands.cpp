// The runner commands that a recorded session is written in besides the plain ones: the frame
// step (`dt`), frames of given lengths (`step`) and the seed (`seed`).
#include <charconv>

#include "app/Recorder.h"
#include "app/RunnerCommands.h"
#include "app/ScriptRunner.h"

namespace app {
namespace {

std::optional<double> frame_time(const std::string& text) {
    auto s = parse_number(text);
    if (!s || !(*s > 0 && *s <= 1)) return std::nullopt;
    return s;
}

void dt(ScriptRunner& r, const CommandArgs& args) {
    auto s = args.size() == 2 ? frame_time(args[1]) : std::nullopt;
    if (!s) return r.error("usage: dt SECONDS (more than 0, at most 1)");
    r.app().set_frame_time(*s);
}

void step(ScriptRunner& r, const CommandArgs& args) {
    std::vector<double> times;
    for (size_t i = 1; i < args.size(); ++i) {
        auto s = frame_time(args[i]);
        if (!s) return r.error("step takes frame times of more than 0 and at most 1 s: " + args[i]);
        times.push_back(*s);
    }
    if (times.empty()) return r.error("usage: step SECONDS [SECONDS ...]");
    for (double t : times) {
        if (r.ended()) return;
        r.app().step(t);
        if (r.app().quit_requested()) r.quit();
    }
}

void seed(ScriptRunner& r, const CommandArgs& args) {
    uint32_t value = 0;
    const std::string text = args.size() == 2 ? args[1] : "";
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || p != text.data() + text.size()) return r.error("usage: seed N");
    // The random choices drawn in frames already run would not be drawn again.
    if (r.app().engine().time().frame_count > 0) return r.error("seed only before the first frame");
    r.app().engine().seed(value);
}

}  // namespace

void add_replay_commands(CommandTable& table) {
    table.add("dt", dt);
    table.add("step", step);
    table.add("seed", seed);
}

}  // namespace app
