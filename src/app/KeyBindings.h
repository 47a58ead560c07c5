// KeyBindings: the desktop's keys and a game controller's buttons for the HUD's buttons, one table
// that the player's input, the on-button key labels, --help and the README follow. A press of a
// key or pad button clicks the named HUD button while it is shown, as a tap would (F and A do what
// FLY does); a held binding holds the HUD's virtual button instead (Space and B: the hand brake).
// Keys are SDL scancode names (by position: on AZERTY the key where Q is on QWERTY); pad buttons
// are SDL's game-controller button names. Depends on nothing. Limits: gameplay HUD buttons only;
// the driving axes and Escape are the game's own keys, listed here for the labels and --help.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace app {

struct KeyBinding {
    enum class Kind {
        Click,    // the key clicks the button
        Hold,     // the key holds the button's virtual button
        GameKey,  // the game reads the key itself (the driving axes, Escape); listed and labelled only
    };
    const char* button;     // the HUD button's name
    const char* key;        // scancode name
    const char* pad;        // game-controller button name ("" for a stick or trigger)
    const char* pad_label;  // how a player calls that pad button
    const char* what;       // what it does, for --help
    Kind kind = Kind::Click;
};

std::span<const KeyBinding> key_bindings();
const KeyBinding* binding_for_key(std::string_view key);
const KeyBinding* binding_for_pad(std::string_view pad);
// The keys section of --help: one line a binding.
std::string key_bindings_help();

}  // namespace app
