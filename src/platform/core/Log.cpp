/*
 * Routes each log line through one replaceable function shared by the whole process. log() passes
 * the text on unaltered; escaping happens in the default sink, which prints to stderr through
 * printed_line(). LogCapture swaps itself in as the sink and puts the former one back when it is
 * destroyed, so nested captures must end in reverse order of creation.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace tp {
namespace {
LogSink& sink() {
    static LogSink s = [](std::string_view line) {
        const std::string shown = printed_line(line);
        std::fprintf(stderr, "log: %.*s\n", static_cast<int>(shown.size()), shown.data());
    };
    return s;
}
// Length of the well-formed UTF-8 sequence at the start of s (no overlongs, surrogates or code
// points past U+10FFFF), 0 when there is none.
size_t utf8_sequence(std::string_view s) {
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    size_t n = 0;
    // These bounds apply to the second byte only, where overlongs, surrogates and values past
    // U+10FFFF show up. After E0 it must be at least A0, and after ED at most 9F.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    else return 0;
    // The length is tested first, so a sequence cut off at the end of the text is not read past.
    if (s.size() < n || b(1) < lo || b(1) > hi) return 0;
    for (size_t i = 2; i < n; ++i)
        if (b(i) < 0x80 || b(i) > 0xBF) return 0;
    return n;
}
}  // namespace

std::string printed_line(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            if (const size_t n = utf8_sequence(text.substr(i))) {
                out.append(text.substr(i, n));
                i += n;
            } else {
                // Only one byte is skipped, so decoding picks up again at the next good one: E2 82
                // 41 gives two U+FFFD and then "A".
                out += "\xEF\xBF\xBD";
                ++i;
            }
            continue;
        }
        ++i;
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7F) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            // Two digits in every case: byte 0x1B becomes \x1B.
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void log(std::string_view line) {
    if (auto& s = sink()) s(line);
}

LogSink set_log_sink(LogSink next) {
    LogSink previous = std::move(sink());
    sink() = std::move(next);
    return previous;
}

LogCapture::LogCapture() {
    // The sink holds this object's address, which is why a capture cannot be copied.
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
