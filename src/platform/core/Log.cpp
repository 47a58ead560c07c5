#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace tp {
namespace {
LogSink& sink() {
    static LogSink s = [](std::string_view line) {
        std::fprintf(stderr, "log: %.*s\n", static_cast<int>(line.size()), line.data());
    };
    return s;
}
}  // namespace

void log(std::string_view line) {
    if (auto& s = sink()) s(line);
}

LogSink set_log_sink(LogSink next) {
    LogSink previous = std::move(sink());
    sink() = std::move(next);
    return previous;
}

LogCapture::LogCapture() {
    previous_ = set_log_sink([this](std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture() { set_log_sink(std::move(previous_)); }

bool LogCapture::contains(std::string_view line) const { return count(line) > 0; }

int LogCapture::count(std::string_view line) const {
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
}

bool LogCapture::contains_part(std::string_view fragment) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

}  // namespace tp
