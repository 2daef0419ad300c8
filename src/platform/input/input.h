#pragma once

#include <deque>
#include <map>
#include <vector>

#include "platform/math/vec.h"

namespace Platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// How far in from each edge of the screen, in pixels, a notch, rounded corners or a home bar
// reach; what lies within them is the safe area, where controls and text belong.
struct ScreenInsets {
  float left = 0, right = 0, top = 0, bottom = 0;
};

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position;  // pixels from the bottom-left corner
};

// The touches the game sees this frame. A host (window, page, script, bot)
// reports raw finger events as they happen; at the start of each frame's input
// step they become per-frame touches with phases, in finger-down order. A finger
// that goes down and up within one frame is seen as began, then ended the next;
// it is seen as began where it came down, whatever it did in that frame.
class Input {
 public:
  void Press(int fingerId, Vec2 position);
  void Move(int fingerId, Vec2 position);
  void Release(int fingerId, Vec2 position);
  void Cancel(int fingerId);

  void BeginFrame();

  const std::vector<Touch>& touches() const { return touches_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const { return touches_.at(static_cast<size_t>(index)); }

  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  void SetScreenSize(int width, int height) { screenWidth_ = width, screenHeight_ = height; }
  // Insets that leave less than nothing between them are taken as far as the middle.
  void SetSafeInsets(ScreenInsets insets) { insets_ = insets; }
  // The safe area's insets, each at least 0 and together no more than the screen.
  ScreenInsets safeInsets() const;

 private:
  enum class EventKind { Press, Move, Release, Cancel };
  struct Event {
    EventKind kind;
    Vec2 position;
  };
  struct Finger {
    int id = 0;
    bool seen = false;  // reported as began already
    bool retired = false;
    Vec2 position;
    Vec2 reported;
    std::deque<Event> pending;
    // Its release or cancel waits for the next frame.
    bool Lifting() const {
      return !pending.empty() && (pending.back().kind == EventKind::Release ||
                                  pending.back().kind == EventKind::Cancel);
    }
  };

  Finger* Live(int id);

  std::vector<Finger> fingers_;  // in finger-down order
  std::vector<Touch> touches_;
  int screenWidth_ = 1080;
  int screenHeight_ = 1920;
  ScreenInsets insets_;
};

}  // namespace Platform
