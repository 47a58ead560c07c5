// The desktop player: an SDL2 window with OpenGL, mouse, keyboard, touch and sound.
#pragma once

#include "app/CommandLine.h"

namespace app {

// Runs the game in a window until it quits; returns the exit code.
int run_player(const CommandLine& cl);

}  // namespace app
