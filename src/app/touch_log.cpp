#include "app/touch_log.h"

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
