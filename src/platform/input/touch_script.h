#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/input.h"

namespace Platform {

// Timed touch events, one per line:
//   <seconds> down|move|up|cancel <finger> [<x> <y>]
// Seconds are simulated time from the start of the run; x and y are pixels
// from the bottom-left corner (cancel takes none). Blank lines and lines
// starting with '#' are skipped.
struct TouchEvent {
  enum class Kind { Down, Move, Up, Cancel };
  double time = 0;
  Kind kind = Kind::Down;
  int finger = 0;
  Vec2 position;
};

class TouchScript {
 public:
  // Null and a message naming the file and line when the text is bad.
  static std::optional<TouchScript> Parse(const std::string& text, const std::string& name,
                                          std::string* error);
  static std::optional<TouchScript> Load(const std::string& path, std::string* error);

  // Hands the events due by `time` to the input, in order.
  void Feed(double time, Input& input);
  // The same, to any taker (one that also records them, say).
  void Feed(double time, const std::function<void(const TouchEvent&)>& take);
  bool Finished() const { return next_ >= events_.size(); }
  const std::vector<TouchEvent>& events() const { return events_; }

  static std::string Format(const TouchEvent& event);
  static void Apply(const TouchEvent& event, Input& input);

 private:
  std::vector<TouchEvent> events_;
  size_t next_ = 0;
};

}  // namespace Platform
