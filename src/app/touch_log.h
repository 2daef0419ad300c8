#pragma once

#include <fstream>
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

  // From now on the run is written to `path` as it goes (--record): what was given
  // so far at once, later events at each Flush, so a run that is killed or loses its
  // display keeps its touches up to the last flushed frame. False with a message
  // naming the file when it cannot be written.
  bool RecordTo(const std::string& path, std::string* error);
  // Hands the events given since the last flush to the file; false, naming the file,
  // once a write has failed. Harmless when nothing is recorded.
  bool Flush(std::string* error);

  // A time, in whole microseconds, that a script player reaches at the start of
  // `frame` and not before: the frame's own time, rounded down, so the event is
  // neither late when written with six decimals nor due a frame early.
  static double FrameTime(long frame);

 private:
  Platform::Input& input_;
  double time_ = 0;
  std::vector<Platform::TouchEvent> events_;
  std::ofstream record_;
  std::string recordPath_;
  size_t recorded_ = 0;
};

}  // namespace Quillfen::App
