/*
 * Builds the text of state values: numbers are printed, then trimmed in place, and strings are
 * quoted.
 */
#include "platform/core/Inspect.h"

#include <cmath>
#include <cstdio>

namespace tp {

std::string format_number(double v) {
    if (!std::isfinite(v)) return std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf");
    // 1e308 takes 316 characters in this form: sized from the value, not a fixed buffer.
    int n = std::snprintf(nullptr, 0, "%.6f", v);
    if (n <= 0) return "nan";
    // One byte longer than the text, for the terminator that snprintf writes; the last resize
    // drops it.
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(buf.data(), buf.size(), "%.6f", v);
    while (n > 0 && buf[n - 1] == '0') --n;
    if (n > 0 && buf[n - 1] == '.') --n;
    // -0.0000001 prints as "-0.000000", which trims to "-0".
    if (n == 2 && buf[0] == '-' && buf[1] == '0') return "0";
    buf.resize(static_cast<size_t>(n));
    return buf;
}

std::string quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace tp
