/*
 * Feeds an Input with raw finger events and checks the touches the game sees in each frame. Every
 * case is a list of frames: the events of a frame are reported first, then BeginFrame turns them
 * into touches, which are compared as text in order. State carries over from frame to frame within
 * a case, and a fresh Input separates the cases.
 */
#include "platform/input/input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Platform {
namespace {

struct Event {
  char kind;  // 'p'ress, 'm'ove, 'r'elease, 'c'ancel
  int finger;
  // Not passed on for a cancel, which has no place of its own: the canceled touch shows the
  // finger's last known position.
  Vec2 position;
};

struct Frame {
  std::vector<Event> events;      // reported by the host before the frame
  std::vector<std::string> seen;  // "finger phase x y" in the order the game sees them
};

std::string Describe(const Touch& t) {
  // Indexed by the numeric value of the phase, so the names must stand in the order of the enum.
  static const char* const kPhases[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
  return std::to_string(t.fingerId) + " " + kPhases[static_cast<int>(t.phase)] + " " +
         std::to_string(static_cast<int>(t.position.x)) + " " +
         std::to_string(static_cast<int>(t.position.y));
}

void Report(Input& input, const Event& e) {
  switch (e.kind) {
    case 'p':
      return input.Press(e.finger, e.position);
    case 'm':
      return input.Move(e.finger, e.position);
    case 'r':
      return input.Release(e.finger, e.position);
    default:
      return input.Cancel(e.finger);
  }
}

TEST(InputTest, RawFingerEventsBecomePerFrameTouches) {
  struct Case {
    const char* name;
    std::vector<Frame> frames;
  };
  // The frame of a press shows Began at the place of the press, and what follows in that frame
  // waits for the next: a press at 5 5 released at 6 6 gives Began 5 5, then Ended 6 6. Moves
  // within a frame merge, so 15 and 20 give one Moved at 20, and a move to the same place counts
  // as Stationary. A held finger lifted and pressed again gives two touches in one frame, the end
  // before the new start.
  const Case cases[] = {
      {"press, hold, move, hold, release",
       {{{{'p', 1, {10, 10}}}, {"1 Began 10 10"}},
        {{}, {"1 Stationary 10 10"}},
        {{{'m', 1, {15, 10}}, {'m', 1, {20, 10}}}, {"1 Moved 20 10"}},
        {{{'m', 1, {20, 10}}}, {"1 Stationary 20 10"}},
        {{{'r', 1, {25, 10}}}, {"1 Ended 25 10"}},
        {{}, {}}}},
      {"press and move within one frame: began where it came down",
       {{{{'p', 4, {1, 1}}, {'m', 4, {9, 9}}}, {"4 Began 1 1"}}, {{}, {"4 Moved 9 9"}}}},
      {"press and release within one frame",
       {{{{'p', 1, {5, 5}}, {'r', 1, {6, 6}}}, {"1 Began 5 5"}}, {{}, {"1 Ended 6 6"}}, {{}, {}}}},
      {"cancel after a move",
       {{{{'p', 2, {1, 1}}}, {"2 Began 1 1"}},
        {{{'m', 2, {3, 3}}, {'c', 2, {}}}, {"2 Canceled 3 3"}},
        {{}, {}}}},
      {"cancel in the frame of the press",
       {{{{'p', 3, {7, 7}}, {'c', 3, {}}}, {"3 Began 7 7"}}, {{}, {"3 Canceled 7 7"}}, {{}, {}}}},
      {"fingers keep the order they went down in",
       {{{{'p', 5, {0, 0}}, {'p', 2, {1, 0}}}, {"5 Began 0 0", "2 Began 1 0"}},
        {{{'r', 5, {0, 0}}, {'p', 9, {2, 0}}}, {"5 Ended 0 0", "2 Stationary 1 0", "9 Began 2 0"}},
        {{{'p', 5, {3, 0}}}, {"2 Stationary 1 0", "9 Stationary 2 0", "5 Began 3 0"}}}},
      {"a held finger reported down again has moved there, and one release lifts it",
       {{{{'p', 1, {1, 1}}}, {"1 Began 1 1"}},
        {{{'p', 1, {8, 8}}}, {"1 Moved 8 8"}},
        {{{'p', 1, {8, 8}}, {'p', 1, {9, 9}}}, {"1 Moved 9 9"}},
        {{{'r', 1, {9, 9}}}, {"1 Ended 9 9"}},
        {{}, {}}}},
      {"down twice in the frame it came down",
       {{{{'p', 6, {1, 1}}, {'p', 6, {4, 4}}}, {"6 Began 1 1"}}, {{}, {"6 Moved 4 4"}}}},
      {"lifted and put down again within one frame: a new touch after the end",
       {{{{'p', 7, {1, 1}}}, {"7 Began 1 1"}},
        {{{'r', 7, {2, 2}}, {'p', 7, {5, 5}}}, {"7 Ended 2 2", "7 Began 5 5"}},
        {{}, {"7 Stationary 5 5"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Input input;
    for (size_t f = 0; f < c.frames.size(); ++f) {
      for (const Event& e : c.frames[f].events) Report(input, e);
      input.BeginFrame();
      std::vector<std::string> seen;
      for (const Touch& t : input.touches()) seen.push_back(Describe(t));
      EXPECT_EQ(seen, c.frames[f].seen) << "frame " << f + 1;
      EXPECT_EQ(input.touchCount(), static_cast<int>(seen.size()));
    }
  }
}

}  // namespace
}  // namespace Platform
