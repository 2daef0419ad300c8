#include "platform/input/input.h"

#include <algorithm>

namespace Platform {

void Input::Press(int fingerId, Vec2 position) {
  // A finger reported down again while it is held (a host that missed its lift) is still
  // the one touch, moved there: a second entry would never be lifted.
  if (Finger* held = Live(fingerId); held && !held->Lifting()) {
    held->pending.push_back({EventKind::Move, position});
    return;
  }
  Finger finger;
  finger.id = fingerId;
  finger.pending.push_back({EventKind::Press, position});
  fingers_.push_back(std::move(finger));
}

Input::Finger* Input::Live(int id) {
  std::vector<Finger>& fingers = fingers_;
  // The newest finger with this id: an id can come back after it was lifted.
  for (auto it = fingers.rbegin(); it != fingers.rend(); ++it)
    if (it->id == id && !it->retired) return &*it;
  return nullptr;
}

void Input::Move(int fingerId, Vec2 position) {
  if (Finger* f = Live(fingerId)) f->pending.push_back({EventKind::Move, position});
}

void Input::Release(int fingerId, Vec2 position) {
  if (Finger* f = Live(fingerId)) f->pending.push_back({EventKind::Release, position});
}

void Input::Cancel(int fingerId) {
  if (Finger* f = Live(fingerId)) f->pending.push_back({EventKind::Cancel, Vec2{}});
}

ScreenInsets Input::safeInsets() const {
  // Not a number, or negative, is no inset; more than half the screen meets the other side.
  auto side = [](float inset, int length) {
    return inset > 0 ? std::min(inset, static_cast<float>(std::max(length, 0)) * 0.5f) : 0.0f;
  };
  return {side(insets_.left, screenWidth_), side(insets_.right, screenWidth_),
          side(insets_.top, screenHeight_), side(insets_.bottom, screenHeight_)};
}

void Input::BeginFrame() {
  touches_.clear();
  for (Finger& f : fingers_) {
    TouchPhase phase = TouchPhase::Stationary;
    bool ends = false;
    if (!f.seen) {
      // Began where the finger came down, so a floating stick anchors there;
      // moves made in the same frame are seen the frame after.
      f.position = f.pending.front().position;
      f.pending.pop_front();
      f.seen = true;
      phase = TouchPhase::Began;
    } else {
      while (!f.pending.empty() && !ends) {
        Event e = f.pending.front();
        f.pending.pop_front();
        // A cancel has no position of its own: the touch ends where it last was.
        if (e.kind != EventKind::Cancel) f.position = e.position;
        if (e.kind == EventKind::Release) phase = TouchPhase::Ended, ends = true;
        if (e.kind == EventKind::Cancel) phase = TouchPhase::Canceled, ends = true;
      }
      if (!ends)
        phase = Approx(f.position, f.reported) ? TouchPhase::Stationary : TouchPhase::Moved;
    }
    f.reported = f.position;
    touches_.push_back({f.id, phase, f.position});
    f.retired = ends;
  }
  fingers_.erase(
      std::remove_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.retired; }),
      fingers_.end());
}

}  // namespace Platform
