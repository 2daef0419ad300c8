#pragma once

#include <string>

#include "app/options.h"
#include "game/game.h"

namespace Quillfen::App {

struct RunResult {
  long frames = 0;
  double simulatedSeconds = 0;
  double wallSeconds = 0;
  double slowestFrameSeconds = 0;
};

// Plays the game at exactly 1/60 s a frame, as fast as the CPU allows, fed by a
// touch script if one is given. Returns false with a message on bad input.
bool RunHeadless(Game& game, const Options& options, RunResult* result, std::string* error);

}  // namespace Quillfen::App
