#pragma once

#include <string>

#include "app/options.h"
#include "game/game.h"

namespace Quillfen::App {

// Plays the game as the headless runner does (1/60 s a frame, fed by the touch script if
// one is given) up to frame --at-frame (120 by default), draws that frame at the --screen size
// offscreen and writes it as a PNG (and the world as JSON with --dump). False with a message
// when there is no GL or no file.
bool RunScreenshot(Game& game, const Options& options, std::string* error);

}  // namespace Quillfen::App
