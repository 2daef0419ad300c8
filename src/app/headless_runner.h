#pragma once

#include <string>
#include <vector>

#include "app/level_watch.h"
#include "app/options.h"
#include "game/game.h"

namespace Quillfen::App {

struct RunResult {
  long frames = 0;
  double simulatedSeconds = 0;
  double wallSeconds = 0;
  double slowestFrameSeconds = 0;
  std::vector<LevelRecord> levels;  // completed, in order
};

// Plays the game at exactly 1/60 s a frame, as fast as the CPU allows, fed by a
// touch script or the bot if one is asked for, and writes the touches it was fed
// when asked to. With a number of levels it stops once they are completed and
// prints a line for each. Returns false with a message on bad input or when the
// levels asked for were not completed.
bool RunHeadless(Game& game, const Options& options, RunResult* result, std::string* error);

// "level 3: 61.25 s, dominoes 40, coins +40, upgrades 1 (-20), wall 0.52 s, slowest frame 3.10 ms,
// 0 knocked over before the finale"
std::string FormatLevel(const LevelRecord& level);
// With --profile: a level's slowest frame, its phases and the parts of them that cost most,
// and whether the scheduler switched the game out during it.
std::string FormatSlowestFrame(const LevelRecord& level);

}  // namespace Quillfen::App
