// ScriptRunner: the headless runner's automation script, one command a line (AUTOMATION.md in the
// docs). Prints every log line as "log: LINE", each answer on lines starting with its command's
// name, and "error: REASON" for a command that failed; the script goes on after an error.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameApp.h"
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

    void print(std::string_view line);  // an answer line
    void error(std::string_view reason);
    bool failed() const { return failed_; }
    bool ended() const { return ended_; }
    GameApp& app() { return app_; }

private:
    void frames(long n);
    void get(const std::string& name);
    void tree();

    GameApp& app_;
    std::ostream& out_;
    bool failed_ = false;
    bool ended_ = false;
    tp::LogSink previous_sink_;
};

std::vector<std::string> split_words(std::string_view line);

// Seconds a script command may ask for: a day (more overflows the frame count or the clocks).
inline constexpr double kMaxScriptSeconds = 86400;
// A decimal number in [lo, hi]; nullopt for anything else (NaN, inf, out of range, trailing text).
std::optional<double> parse_number(const std::string& text, double lo, double hi);

}  // namespace app
