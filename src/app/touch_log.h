#pragma once

#include <string>
#include <vector>

#include "platform/input/touch_script.h"

namespace Quillfen::App {

// Every finger event of a run goes through here on its way to the input, stamped
// with the frame it was given in, so that the run can be written out as a touch
// script and played back exactly. Whatever a host reports is brought onto the input's
// screen here first: positions off it are taken at its edge, positions that are no
// number are refused; what is written out is what the game was given.
class TouchLog {
 public:
  explicit TouchLog(Platform::Input& input) : input_(input) {}

  // Events from now on are given at the start of this frame.
  void SetFrame(long frame) { time_ = FrameTime(frame); }

  void Press(int finger, Platform::Vec2 position);
  void Move(int finger, Platform::Vec2 position);
  void Release(int finger, Platform::Vec2 position);
  void Cancel(int finger);
  void Apply(const Platform::TouchEvent& event);

  const std::vector<Platform::TouchEvent>& events() const { return events_; }
  bool Write(const std::string& path, std::string* error) const;

  // A time, in whole microseconds, that a script player reaches at the start of
  // `frame` and not before: the frame's own time, rounded down, so the event is
  // neither late when written with six decimals nor due a frame early.
  static double FrameTime(long frame);

 private:
  Platform::Input& input_;
  double time_ = 0;
  std::vector<Platform::TouchEvent> events_;
};

}  // namespace Quillfen::App
