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
// Without --screen the window fits the display it opens on: portrait, 90% of the usable
// height, no smaller than MinimumWindow, with the game's icon; it reopens where it was left
// (window.json in `dataDir`, when there is one). With --screen it is that size in screen
// points. It draws at the game's target frame rate (60), or --frame-rate's when lower, and
// nothing while it is minimised or hidden. The run stops after
// --seconds of game time or once --levels are completed, as a headless one does; with
// --frames N it stops after N frames and prints how long each frame took on the CPU (events,
// the game's tick, building and issuing the drawing) and how long it then waited for the GPU
// to finish it (percentiles), for measuring. False with a message when no window can be
// opened (on no display at all, not even an invisible one), when a scene cannot be loaded, or
// when the run stopped before the levels asked for were completed.
bool RunWindow(Game& game, const Options& options, const std::string& dataDir, std::string* error);

}  // namespace Quillfen::App
