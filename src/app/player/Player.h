// The desktop player: an SDL2 window with OpenGL, mouse, keyboard, touch and sound.
#pragma once

#include "app/CommandLine.h"

namespace app {

// Runs the game in a window until it quits; returns the exit code.
int run_player(const CommandLine& cl);

// A message box for a player started from a menu, with no terminal to read: not in scripted runs
// (they never wait on a box) nor without a display.
void show_message_box(const CommandLine& cl, bool error, const std::string& text);

}  // namespace app
