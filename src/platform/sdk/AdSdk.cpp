/*
 * Converts banner positions to and from text through one shared table, so a position listed there
 * survives a round trip from to_string() to parse_ad_position().
 */
#include "platform/sdk/AdSdk.h"

#include <array>
#include <utility>

namespace tp {
namespace {
constexpr std::array<std::pair<AdPosition, const char*>, 7> kPositionNames{{
    {AdPosition::Top, "top"},
    {AdPosition::Bottom, "bottom"},
    {AdPosition::TopLeft, "top-left"},
    {AdPosition::TopRight, "top-right"},
    {AdPosition::BottomLeft, "bottom-left"},
    {AdPosition::BottomRight, "bottom-right"},
    {AdPosition::Center, "center"},
}};
}  // namespace

const char* to_string(AdPosition position) {
    for (auto& [p, name] : kPositionNames)
        if (p == position) return name;
    // Custom has no table entry; parse_ad_position() answers "custom" with nullopt.
    return "custom";
}

std::optional<AdPosition> parse_ad_position(const std::string& text) {
    for (auto& [p, name] : kPositionNames)
        if (text == name) return p;
    if (text == "centre") return AdPosition::Center;
    return std::nullopt;
}

}  // namespace tp
