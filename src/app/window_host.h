#pragma once

#include <string>

#include "app/options.h"
#include "game/game.h"

namespace Quillfen::App {

// Plays the game in a resizable window: the mouse acts as one finger and touch screens as
// many, the game steps 1/60 s at a time at the pace of real time, sound plays for the
// feedbacks. Esc quits, F11 toggles fullscreen, M mutes; a minimised window stands the game
// still. Touches can come from a script or the bot instead, and --record writes whatever
// touches the run had, a person's included, for playing back headless. A line is printed
// for each level completed.
//
// With --frames N the run stops after N frames and prints how long each frame took on the
// CPU (events, the game's tick, building and issuing the drawing) and how long it then
// waited for the GPU to finish it (percentiles), for measuring. False with a message when no
// window can be opened.
bool RunWindow(Game& game, const Options& options, std::string* error);

}  // namespace Quillfen::App
