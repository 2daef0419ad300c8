/*
 * Plays tables of touch events through a TouchLog into an Input, one frame at a time, and compares
 * both ends as text. One end is the touches Input reports after each BeginFrame, the other the
 * events the log has kept by the end of the run. The two can differ, since the log also keeps
 * moves and lifts that change no touch.
 */
#include "app/touch_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/input/input.h"

namespace {

using namespace Quillfen::App;
using namespace Platform;
using Kind = TouchEvent::Kind;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
// Close to the largest float but still finite, so it has to be clamped to the screen's edge, where
// kInf and kNan are dropped or end the touch.
constexpr float kHuge = 3.4e38f;

// The phase's enum value indexes kPhases, so the names must keep the order of the enum. The casts
// cut off fractions.
std::string Describe(const Touch& t) {
  static const char* const kPhases[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
  return std::to_string(t.fingerId) + " " + kPhases[static_cast<int>(t.phase)] + " " +
         std::to_string(static_cast<int>(t.position.x)) + " " +
         std::to_string(static_cast<int>(t.position.y));
}

// What a host may report, frame by frame, and what the game then sees on its 1080 x 1920
// screen and what the run's record keeps.
TEST(TouchLogTest, HostileTouchesReachTheGameOnTheScreenOrNotAtAll) {
  // frames and seen run in parallel, one inner list a frame, and an empty list is still a frame
  // that passes. written covers the whole run.
  struct Case {
    const char* name;
    std::vector<std::vector<TouchEvent>> frames;
    std::vector<std::vector<std::string>> seen;
    std::vector<std::string> written;
  };
  // Every event has 0 in its first field, yet the written times advance: they follow the frame set
  // on the log, so the second frame gives 1/60 cut to 0.016666.
  const Case cases[] = {
      {"dragged far past the right edge and below the bottom",
       {{{0, Kind::Down, 0, {500, 300}}}, {{0, Kind::Move, 0, {1e5f, -1e19f}}}},
       {{"0 Began 500 300"}, {"0 Moved 1080 0"}},
       {"0.000000 down 0 500 300", "0.016666 move 0 1080 0"}},
      {"down at the largest floats",
       {{{0, Kind::Down, 1, {kHuge, -kHuge}}}, {{0, Kind::Move, 1, {-kHuge, kHuge}}}},
       {{"1 Began 1080 0"}, {"1 Moved 0 1920"}},
       {"0.000000 down 1 1080 0", "0.016666 move 1 0 1920"}},
      {"a down at no number never comes down, so its moves and lift do nothing",
       {{{0, Kind::Down, 2, {kNan, 10}}}, {{0, Kind::Move, 2, {10, 10}}, {0, Kind::Up, 2, {1, 1}}}},
       {{}, {}},
       {"0.016666 move 2 10 10", "0.016666 up 2 1 1"}},
      {"a move to infinity is dropped; the finger stays where it was",
       {{{0, Kind::Down, 3, {40, 50}}}, {{0, Kind::Move, 3, {kInf, 50}}}, {}},
       {{"3 Began 40 50"}, {"3 Stationary 40 50"}, {"3 Stationary 40 50"}},
       {"0.000000 down 3 40 50"}},
      {"a lift at no number ends the touch where it was, as a cancel",
       {{{0, Kind::Down, 4, {40, 50}}}, {{0, Kind::Up, 4, {-kInf, kNan}}}, {}},
       {{"4 Began 40 50"}, {"4 Canceled 40 50"}, {}},
       {"0.000000 down 4 40 50", "0.016666 cancel 4"}},
      {"a second down of a held finger moves it, and one lift lifts it",
       {{{0, Kind::Down, 5, {10, 10}}},
        {{0, Kind::Down, 5, {2000, 20}}},
        {{0, Kind::Up, 5, {30, 30}}},
        {}},
       {{"5 Began 10 10"}, {"5 Moved 1080 20"}, {"5 Ended 30 30"}, {}},
       {"0.000000 down 5 10 10", "0.016666 down 5 1080 20", "0.033333 up 5 30 30"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Input input;
    TouchLog log(input);
    for (size_t f = 0; f < c.frames.size(); ++f) {
      // The frame is set before Apply so that events get its time, and BeginFrame comes after so
      // that touches() shows them in this same frame.
      log.SetFrame(static_cast<long>(f));
      for (const TouchEvent& e : c.frames[f]) log.Apply(e);
      input.BeginFrame();
      std::vector<std::string> seen;
      for (const Touch& t : input.touches()) {
        EXPECT_TRUE(std::isfinite(t.position.x) && std::isfinite(t.position.y));
        seen.push_back(Describe(t));
      }
      EXPECT_EQ(seen, c.seen[f]) << "frame " << f + 1;
    }
    std::vector<std::string> written;
    for (const TouchEvent& e : log.events()) written.push_back(TouchScript::Format(e));
    EXPECT_EQ(written, c.written);
  }
}

}  // namespace
