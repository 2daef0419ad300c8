#include "app/touch_log.h"

#include <algorithm>
#include <cmath>

namespace Quillfen::App {

using namespace Platform;

double TouchLog::FrameTime(long frame) {
  const long long micros = static_cast<long long>(frame) * 1000000 / 60;
  return static_cast<double>(micros) / 1e6;
}

void TouchLog::Press(int finger, Vec2 position) {
  Apply({time_, TouchEvent::Kind::Down, finger, position});
}

void TouchLog::Move(int finger, Vec2 position) {
  Apply({time_, TouchEvent::Kind::Move, finger, position});
}

void TouchLog::Release(int finger, Vec2 position) {
  Apply({time_, TouchEvent::Kind::Up, finger, position});
}

void TouchLog::Cancel(int finger) { Apply({time_, TouchEvent::Kind::Cancel, finger, {}}); }

void TouchLog::Apply(const TouchEvent& event) {
  TouchEvent stamped = event;
  stamped.time = time_;
  if (stamped.kind != TouchEvent::Kind::Cancel) {
    Vec2& p = stamped.position;
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      // No place at all: a finger cannot come down or move there, and one lifted there
      // ends where it last was, as a cancel does, without tapping anything.
      if (stamped.kind != TouchEvent::Kind::Up) return;
      stamped.kind = TouchEvent::Kind::Cancel;
      p = {};
    } else {
      // A finger dragged off the screen (a mouse held past the window's edge, a script
      // or a page reporting any number) stays at the edge it left by.
      p.x = std::clamp(p.x, 0.0f, static_cast<float>(std::max(input_.screenWidth(), 0)));
      p.y = std::clamp(p.y, 0.0f, static_cast<float>(std::max(input_.screenHeight(), 0)));
    }
  }
  TouchScript::Apply(stamped, input_);
  events_.push_back(stamped);
}

bool TouchLog::RecordTo(const std::string& path, std::string* error) {
  record_.open(path, std::ios::trunc);
  recordPath_ = path;
  recorded_ = 0;
  record_ << "# <seconds> down|move|up|cancel <finger> [<x> <y>]\n";
  return Flush(error);
}

bool TouchLog::Flush(std::string* error) {
  if (recordPath_.empty()) return true;
  for (; recorded_ < events_.size(); ++recorded_)
    record_ << TouchScript::Format(events_[recorded_]) << '\n';
  record_.flush();
  if (!record_) {
    *error = recordPath_ + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace Quillfen::App
