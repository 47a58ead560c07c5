// Log: every line the game writes goes to one sink. The headless runner prints it as "log: LINE";
// tests install a LogCapture to read it. Lines are plain developer texts, written exactly as given;
// printed_line() is what a sink that writes lines out shows, so outside text in a line can never
// start a line of its own.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tp {

using LogSink = std::function<void(std::string_view line)>;

void log(std::string_view line);

// The text as one printable line: \n, \r and \t as those two-character escapes, other C0 controls
// and DEL as \xNN, bytes that are not UTF-8 as U+FFFD. Other text comes back unchanged.
std::string printed_line(std::string_view text);

// Replaces the sink and returns the previous one. An empty sink drops lines.
LogSink set_log_sink(LogSink sink);

// Collects every line while alive; restores the previous sink when destroyed.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view line) const;          // an exact line
    int count(std::string_view line) const;
    bool contains_part(std::string_view fragment) const;  // any line holding the fragment
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

}  // namespace tp
