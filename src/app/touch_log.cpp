#include "app/touch_log.h"

#include <algorithm>
#include <cmath>
#include <fstream>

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

bool TouchLog::Write(const std::string& path, std::string* error) const {
  std::ofstream out(path);
  out << "# <seconds> down|move|up|cancel <finger> [<x> <y>]\n";
  for (const TouchEvent& e : events_) out << TouchScript::Format(e) << '\n';
  out.close();
  if (!out) {
    *error = path + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace Quillfen::App
