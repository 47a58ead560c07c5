/*
 * Keeps one constant table of key and pad bindings, searches it by key name or pad name, and
 * prints it as help text. The functions read the same rows in the same order, so a row added there
 * reaches the lookups and the help together. Lookups return pointers into static storage, which
 * stay valid for the whole run.
 */
#include "app/KeyBindings.h"

#include <array>
#include <cstdio>

namespace app {
namespace {

using Kind = KeyBinding::Kind;
// A row without a kind is a Click. Row order is the order of the help, and the first match wins a
// lookup.
constexpr std::array kBindings{
    KeyBinding{"Gas", "W", "", "RT", "gas (or Up)", Kind::GameKey},
    KeyBinding{"Brake", "S", "", "LT", "brake, then reverse (or Down)", Kind::GameKey},
    KeyBinding{"Left", "A", "", "stick", "steer left (or Left)", Kind::GameKey},
    KeyBinding{"Right", "D", "", "stick", "steer right (or Right)", Kind::GameKey},
    KeyBinding{"Handbrake", "Space", "b", "B", "hand brake (hold), to drift", Kind::Hold},
    KeyBinding{"Fly", "F", "a", "A", "wings out and fly, wings in and drive"},
    KeyBinding{"Booster", "B", "x", "X", "boost"},
    KeyBinding{"NextCamera", "C", "y", "Y", "next camera view"},
    KeyBinding{"Show(CarSelection)", "Tab", "leftshoulder", "LB", "car list"},
    KeyBinding{"SirenSet", "H", "rightshoulder", "RB", "siren and lights"},
    KeyBinding{"ResetPlayer", "R", "dpdown", "D-pad down", "reset the car on the road"},
    KeyBinding{"OpenVideoPanelFuel", "2", "dpleft", "D-pad left", "double fuel offer"},
    KeyBinding{"RewardCoins", "V", "dpright", "D-pad right", "free coins video"},
    KeyBinding{"Home", "Home", "dpup", "D-pad up", "home to the garage"},
    KeyBinding{"Quit(Open)", "Escape", "start", "Start", "pause; the back key on every screen",
               Kind::GameKey},
};

}  // namespace

std::span<const KeyBinding> key_bindings() {
    return kBindings;
}

const KeyBinding* binding_for_key(std::string_view key) {
    for (const auto& b : kBindings)
        if (key == b.key) return &b;
    return nullptr;
}

// The driving rows have an empty pad name; without the empty check, an empty query would find Gas.
const KeyBinding* binding_for_pad(std::string_view pad) {
    for (const auto& b : kBindings)
        if (!pad.empty() && pad == b.pad) return &b;
    return nullptr;
}

std::string key_bindings_help() {
    std::string out;
    char line[160];
    for (const auto& b : kBindings) {
        // The buffer cuts a row at 159 characters, its line break included, so keep descriptions
        // short.
        std::snprintf(line, sizeof line, "  %-7s %-12s %s\n", b.key, *b.pad_label ? b.pad_label : "-",
                      b.what);
        out += line;
    }
    return out;
}

}  // namespace app
