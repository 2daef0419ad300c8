#pragma once

#include <algorithm>

namespace Quillfen::App {

// How many ticks of game time each frame of a host takes from the real time that passed.
// The game always steps 1/60 s at a time, as in headless runs, so a run played in a window
// or a browser plays back the same anywhere; the display only decides how many steps a
// frame shows.
class TickPace {
 public:
  static constexpr double kTick = 1.0 / 60.0;

  // `elapsed`: real seconds since the previous frame. A paused host (minimised, a hidden
  // page) owes nothing, so the game stands still and does not rush on afterwards.
  int Take(double elapsed, bool paused) {
    owed_ = paused ? 0 : std::min(owed_ + elapsed, kMostTicksAFrame * kTick);
    int steps = 0;
    while (owed_ - steps * kTick > kTick - kEarly) ++steps;
    owed_ -= steps * kTick;
    return steps;
  }

 private:
  // A frame a little early still takes its step, so a 60 Hz display's jitter does not
  // alternate between frames with no step and frames with two.
  static constexpr double kEarly = 0.25 * kTick;
  // A stall (a dragged window, a breakpoint) is not caught up with a burst of steps.
  static constexpr int kMostTicksAFrame = 6;

  double owed_ = 0;  // real time not yet stepped
};

}  // namespace Quillfen::App
