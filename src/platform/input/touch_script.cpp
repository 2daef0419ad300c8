/*
 * Turns text into a list of timed touch events and replays it into Input as simulated time
 * advances. Load reads a file and leaves the rest to Parse, which gives up at the first bad line.
 * Feed moves next_ forward and never back, so a script hands out each event once; playing it again
 * takes a fresh script.
 */
#include "platform/input/touch_script.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/log/excerpt.h"

namespace Platform {

std::optional<TouchScript> TouchScript::Parse(const std::string& text, const std::string& name,
                                              std::string* error) {
  TouchScript script;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  double last = 0;
  // Captures number by reference, so the message names the line being read, counted from 1 with
  // blank and comment lines included.
  auto fail = [&](const std::string& what) {
    if (error) *error = fmt::format("{}:{}: {}", name, number, what);
    return std::nullopt;
  };
  while (std::getline(lines, line)) {
    ++number;
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    std::istringstream in(line);
    TouchEvent e;
    std::string kind;
    if (!(in >> e.time >> kind >> e.finger))
      return fail("expected <seconds> down|move|up|cancel <finger> [<x> <y>]");
    // Feed stops at the first event not yet due, so an earlier event placed after it would come
    // late. Equal times are allowed and keep their order; a negative time fails, as last starts at
    // 0.
    if (e.time < last) return fail("events must be in time order");
    if (kind == "down") {
      e.kind = TouchEvent::Kind::Down;
    } else if (kind == "move") {
      e.kind = TouchEvent::Kind::Move;
    } else if (kind == "up") {
      e.kind = TouchEvent::Kind::Up;
    } else if (kind == "cancel") {
      e.kind = TouchEvent::Kind::Cancel;
    } else {
      return fail("unknown event \"" + Excerpt(kind) + "\"; expected down, move, up or cancel");
    }
    if (e.kind != TouchEvent::Kind::Cancel && !(in >> e.position.x >> e.position.y))
      return fail("expected the position <x> <y> in pixels");
    std::string rest;
    // This also rejects a position on a cancel: "1.5 cancel 0 10 20" fails at "10".
    if (in >> rest) return fail("unexpected \"" + Excerpt(rest) + "\" at the end of the line");
    last = e.time;
    script.events_.push_back(e);
  }
  return script;
}

std::optional<TouchScript> TouchScript::Load(const std::string& path, std::string* error) {
  std::ifstream in(path);
  std::error_code ignored;
  // A folder opens as a stream that reads nothing, which would pass for an empty script.
  if (!in || std::filesystem::is_directory(path, ignored)) {
    if (error) *error = path + ": cannot be read";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path, error);
}

void TouchScript::Feed(double time, Input& input) {
  Feed(time, [&](const TouchEvent& e) { Apply(e, input); });
}

void TouchScript::Feed(double time, const std::function<void(const TouchEvent&)>& take) {
  // A small tolerance so an event written at a frame's time lands in that frame.
  while (next_ < events_.size() && events_[next_].time <= time + 1e-9) take(events_[next_++]);
}

void TouchScript::Apply(const TouchEvent& e, Input& input) {
  switch (e.kind) {
    case TouchEvent::Kind::Down:
      input.Press(e.finger, e.position);
      break;
    case TouchEvent::Kind::Move:
      input.Move(e.finger, e.position);
      break;
    case TouchEvent::Kind::Up:
      input.Release(e.finger, e.position);
      break;
    case TouchEvent::Kind::Cancel:
      input.Cancel(e.finger);
      break;
  }
}

std::string TouchScript::Format(const TouchEvent& e) {
  // Indexed by the value of Kind, so the names must keep the order of its enumerators.
  static constexpr const char* kNames[] = {"down", "move", "up", "cancel"};
  const char* kind = kNames[static_cast<int>(e.kind)];
  // Leaves out the position, which Parse would refuse on a cancel.
  if (e.kind == TouchEvent::Kind::Cancel)
    return fmt::format("{:.6f} {} {}", e.time, kind, e.finger);
  return fmt::format("{:.6f} {} {} {} {}", e.time, kind, e.finger, e.position.x, e.position.y);
}

}  // namespace Platform
