// ScriptRunner: the headless runner's automation script, one command a line (docs/automation.md).
// Prints every log line as "log: LINE", each answer on lines starting with its command's name, and
// "error: REASON" for a command that failed; the script goes on after an error. The commands live
// in a table (RunnerCommands.h): the runner's own, then each module's; a host may replace some.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameApp.h"
#include "app/RunnerCommands.h"
#include "platform/core/Log.h"

namespace app {

class ScriptRunner {
public:
    ScriptRunner(GameApp& app, std::ostream& out);
    ~ScriptRunner();

    // Runs every line; returns the process exit code (1 if any command failed).
    int run(std::istream& script);
    // One line; returns false once the run has ended (quit).
    bool execute(std::string_view line);

    CommandTable& commands() { return commands_; }

    void print(std::string_view line);  // an answer line
    void error(std::string_view reason);
    // Steps the app n frames, ending the run if the app quits on the way.
    void run_frames(long n);
    void quit();  // prints "quit:" and ends the run
    bool failed() const { return failed_; }
    bool ended() const { return ended_; }
    GameApp& app() { return app_; }

private:
    GameApp& app_;
    std::ostream& out_;
    CommandTable commands_;
    bool failed_ = false;
    bool ended_ = false;
    tp::LogSink previous_sink_;
};

std::vector<std::string> split_words(std::string_view line);

}  // namespace app
