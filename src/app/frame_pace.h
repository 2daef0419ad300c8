#pragma once

#include <algorithm>

namespace Quillfen::App {

// Which of the frames a display offers a host draws, so that it keeps to the game's target
// frame rate: a 120 Hz display draws every other frame for 60, a 60 Hz one every other for
// 30, which saves a phone's battery. The game's time does not depend on it (TickPace).
class FramePace {
 public:
  // Frames a second; 0 or less: every frame the display offers.
  void SetRate(int framesPerSecond) {
    const double period = framesPerSecond > 0 ? 1.0 / framesPerSecond : 0;
    if (period != period_) waiting_ = false;
    period_ = period;
  }
  // Whether the frame the display offers at `now` (seconds) is drawn.
  bool Due(double now) {
    if (period_ <= 0) return true;
    if (waiting_ && now < next_ - kEarly * period_) return false;
    // Kept on its grid, so the rate holds on a display whose rate is no multiple of it;
    // after a stall the grid starts again rather than catching up.
    next_ = !waiting_ || next_ + period_ <= now ? now + period_ : next_ + period_;
    waiting_ = true;
    return true;
  }
  // Seconds from `now` until the next frame is due, for a host that waits by itself.
  double Wait(double now) const { return waiting_ ? std::max(0.0, next_ - now) : 0; }

 private:
  // A frame a quarter early is drawn, so a display's jitter never skips one it should show.
  static constexpr double kEarly = 0.25;

  double period_ = 0;
  bool waiting_ = false;  // a frame was drawn at this rate, and the next is due at next_
  double next_ = 0;
};

// The rate a host keeps to: the target the game sets (`Time::targetFrameRate`), or 60 while
// it sets none, lowered to `most` when that is above 0.
inline int FrameRate(int gameTarget, int most) {
  const int target = gameTarget > 0 ? gameTarget : 60;
  return most > 0 ? std::min(target, most) : target;
}

}  // namespace Quillfen::App
