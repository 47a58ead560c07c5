// ParseNumber: a whole decimal text as a double, as std::from_chars reads it (no spaces, no '+',
// no hex), nothing when any of the text is left over; and the shortest fixed-point text that reads
// back as the same number. The browser build's standard library has no floating-point
// from_chars/to_chars, so there they are strtod and snprintf with the same results.
#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace app {

inline std::optional<double> parse_double(std::string_view text) {
    double v = 0;
#ifdef __EMSCRIPTEN__
    if (text.empty() || !(text[0] == '-' || text[0] == '.' || (text[0] >= '0' && text[0] <= '9')) ||
        text.find_first_of("xX") != std::string_view::npos)
        return std::nullopt;
    const std::string s(text);
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size()) return std::nullopt;
#else
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
#endif
    return v;
}

template <class T>
std::string shortest_fixed(T v) {
    char buf[400];
#ifdef __EMSCRIPTEN__
    for (int digits = 0; digits <= 40; ++digits) {
        const int n = std::snprintf(buf, sizeof buf, "%.*f", digits, static_cast<double>(v));
        if (n <= 0 || n >= static_cast<int>(sizeof buf)) break;
        if (static_cast<T>(std::strtod(buf, nullptr)) == v) return std::string(buf, static_cast<size_t>(n));
    }
    return "0";
#else
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
#endif
}

}  // namespace app
