// The command line of the tarpeth binary: --headless, --script FILE|-, --data-dir DIR,
// --settings FILE, --dt SECONDS, --seed N, --screen WxH (the runner's screen for the UI layout),
// --record FILE. Bad options give a message and exit code 2.
#pragma once

#include <optional>
#include <string>

#include "app/GameApp.h"

namespace app {

struct CommandLine {
    AppOptions options;
    bool headless = false;
    std::string script;  // "-" for standard input; empty: none
    std::string record;  // --record FILE: the session is written there as a runner script
    bool help = false;
};

// nullopt (after printing why to stderr) when the arguments are not understood.
std::optional<CommandLine> parse_command_line(int argc, char** argv);
const char* usage_text();

}  // namespace app
