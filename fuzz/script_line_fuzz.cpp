// libFuzzer target: any bytes as one line of a runner script, run on one headless game that lives
// for the whole run. Every line the runner prints is one printable line: no control character,
// whatever the input held. Lines that would run many frames are cut to a few (a day of frames per
// input says nothing more), and `quit` is left out so the game goes on.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/GameApp.h"
#include "app/RunnerCommands.h"
#include "app/ScriptRunner.h"

namespace {

struct Game {
    std::ostringstream out;
    app::GameApp* app = nullptr;
    app::ScriptRunner* runner = nullptr;
    Game() {
        std::string dir = (std::filesystem::temp_directory_path() / "tarpeth-fuzz-XXXXXX").string();
        if (!mkdtemp(dir.data())) std::abort();
        app = new app::GameApp(app::AppOptions{.data_dir = dir, .in_memory_prefs = true});
        runner = new app::ScriptRunner(*app, out);
        app->start();
    }
};

bool runs_long(const std::vector<std::string>& args) {
    if (args.empty()) return false;
    const std::string& cmd = args[0];
    if (cmd == "quit" || cmd == "settle") return true;
    if ((cmd == "wait" || cmd == "frames") && args.size() == 2) {
        const auto v = app::parse_number(args[1]);
        return v && *v > (cmd == "wait" ? 1 : 60);
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Game game;
    std::string line(reinterpret_cast<const char*>(data), size);
    line = line.substr(0, line.find('\n'));
    if (runs_long(app::split_words(line))) return 0;
    game.out.str({});
    game.runner->execute(line);
    if (game.runner->ended()) std::abort();
    for (unsigned char c : game.out.str())
        if ((c < 0x20 && c != '\n') || c == 0x7F) std::abort();
    return 0;
}
