/*
 * Splits each script line into words, looks the first one up in the command table and calls what
 * it finds with the whole list. Commands answer through print() and error(), which share one
 * output stream with the log sink and the URL hook that the constructor installs. A failure only
 * sets a flag, which run() turns into the exit code; quitting sets another, which stops the loops.
 */
#include "app/ScriptRunner.h"

#include "platform/core/Log.h"

namespace app {

std::vector<std::string> split_words(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        // Trailing blanks bring i to the end with j == i; the test keeps an empty word out, so
        // execute() can read args[0][0].
        if (j > i) words.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

ScriptRunner::ScriptRunner(GameApp& app, std::ostream& out) : app_(app), out_(out) {
    // Every line goes out through printed_line: a feed's text can never start a line of its own.
    previous_sink_ = tp::set_log_sink([this](std::string_view line) { out_ << "log: " << tp::printed_line(line) << '\n'; });
    app_.on_open_url = [this](const std::string& url) { out_ << "open: " << tp::printed_line(url) << '\n'; };
    add_runner_commands(commands_);
    // Modules come after the runner's own commands, so a module that adds an existing name
    // replaces it.
    for (auto& m : app_.modules()) m->add_commands(commands_);
}

ScriptRunner::~ScriptRunner() {
    out_.flush();
    // Both hooks capture this, so they must come off before the runner is gone.
    app_.on_open_url = nullptr;
    tp::set_log_sink(std::move(previous_sink_));
}

void ScriptRunner::print(std::string_view line) { out_ << tp::printed_line(line) << '\n'; }

void ScriptRunner::error(std::string_view reason) {
    failed_ = true;
    out_ << "error: " << tp::printed_line(reason) << '\n';
}

void ScriptRunner::quit() {
    print("quit:");
    ended_ = true;
}

int ScriptRunner::run(std::istream& script) {
    std::string line;
    while (!ended_ && std::getline(script, line))
        if (!execute(line)) break;
    out_.flush();
    return failed_ ? 1 : 0;
}

void ScriptRunner::run_frames(long n) {
    for (long i = 0; i < n && !ended_; ++i) {
        app_.step();
        if (app_.quit_requested()) quit();
    }
}

bool ScriptRunner::execute(std::string_view raw) {
    if (ended_) return false;
    const auto args = split_words(raw);
    if (args.empty() || args[0][0] == '#') return true;
    if (const CommandFn* command = commands_.find(args[0]))
        (*command)(*this, args);
    else
        error("unknown command " + args[0]);
    return !ended_;
}

}  // namespace app
