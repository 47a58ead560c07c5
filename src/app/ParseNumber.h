// ParseNumber: a whole decimal text as a double, as std::from_chars reads it (no spaces, no '+',
// no hex); nothing when any of the text is left over. The browser build's standard library has no
// floating-point from_chars, so there it is strtod with the same limits.
#pragma once

#include <charconv>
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

}  // namespace app
