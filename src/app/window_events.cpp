/*
 * Sorts each SDL event into a key request for the host, a window change or a pointer action, and
 * passes pointer actions to the touch log. mouseDown_ and fingers_ hold what is pressed at the
 * moment, so a move or release goes through only for a press that was logged and not cancelled
 * since. Positions are converted with the sizes last given to SetSizes, which therefore has to run
 * before Handle whenever the window may have changed.
 */
#include "app/window_events.h"

#include <algorithm>

namespace Quillfen::App {

using namespace Platform;

// A size of zero is raised to 1, since FromPoints divides by the point sizes.
void WindowEvents::SetSizes(int pointWidth, int pointHeight, int pixelWidth, int pixelHeight) {
  pointWidth_ = std::max(pointWidth, 1);
  pointHeight_ = std::max(pointHeight, 1);
  pixelWidth_ = std::max(pixelWidth, 1);
  pixelHeight_ = std::max(pixelHeight, 1);
}

WindowEvents::Request WindowEvents::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      return Request::Quit;
    case SDL_KEYDOWN:
      // Without this, holding F11 or M would toggle again at each repeat.
      if (e.key.repeat) return Request::None;
      if (e.key.keysym.sym == SDLK_ESCAPE) return Request::Quit;
      if (e.key.keysym.sym == SDLK_F11) return Request::ToggleFullscreen;
      if (e.key.keysym.sym == SDLK_m) return Request::ToggleMute;
      return Request::None;
    case SDL_WINDOWEVENT:
      HandleWindow(e.window);
      return Request::None;
    default:
      HandlePointer(e);
      return Request::None;
  }
}

void WindowEvents::HandleWindow(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      minimised_ = true;
      CancelAll();
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      minimised_ = false;
      break;
    // Losing focus lifts what is held but leaves minimised_ alone, so the game keeps running in a
    // window that is still visible.
    case SDL_WINDOWEVENT_FOCUS_LOST:
      CancelAll();
      break;
    default:
      break;
  }
}

void WindowEvents::HandlePointer(const SDL_Event& e) {
  // A touch screen also sends mouse events made up from its first finger; the fingers
  // themselves are taken instead.
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || minimised_)
        return;
      mouseDown_ = true;
      touches_.Press(kMouseFinger, FromPoints(e.button.x, e.button.y));
      break;
    case SDL_MOUSEMOTION:
      // A mouse moving with no button held is no touch, so hovering is dropped.
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return;
      touches_.Move(kMouseFinger, FromPoints(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
        return;
      mouseDown_ = false;
      touches_.Release(kMouseFinger, FromPoints(e.button.x, e.button.y));
      break;
    case SDL_FINGERDOWN: {
      if (minimised_) return;
      // Ids count up from 1, clear of kMouseFinger, and are not reused, so a finger that lands
      // again is a new touch even if SDL gives it the same fingerId.
      const int id = nextFinger_++;
      fingers_[e.tfinger.fingerId] = id;
      touches_.Press(id, FromUnit(e.tfinger.x, e.tfinger.y));
      break;
    }
    case SDL_FINGERMOTION:
      // A finger that landed while minimised, or was cancelled, is not in the map, and the rest of
      // its stroke is ignored.
      if (const auto it = fingers_.find(e.tfinger.fingerId); it != fingers_.end())
        touches_.Move(it->second, FromUnit(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERUP:
      if (const auto it = fingers_.find(e.tfinger.fingerId); it != fingers_.end()) {
        touches_.Release(it->second, FromUnit(e.tfinger.x, e.tfinger.y));
        fingers_.erase(it);
      }
      break;
    default:
      break;
  }
}

void WindowEvents::CancelAll() {
  if (mouseDown_) touches_.Cancel(kMouseFinger);
  // The button-up that may still arrive later then finds nothing held and is dropped.
  mouseDown_ = false;
  for (const auto& [sdl, id] : fingers_) touches_.Cancel(id);
  fingers_.clear();
}

Vec2 WindowEvents::FromPoints(int x, int y) const {
  const float sx = static_cast<float>(pixelWidth_) / static_cast<float>(pointWidth_);
  const float sy = static_cast<float>(pixelHeight_) / static_cast<float>(pointHeight_);
  // The half point aims at the middle of the mouse's point, and y is turned to count upwards: in a
  // window 100 points and 200 pixels high, y 0 gives 199 and y 99 gives 1.
  return {(static_cast<float>(x) + 0.5f) * sx, (static_cast<float>(pointHeight_ - y) - 0.5f) * sy};
}

Vec2 WindowEvents::FromUnit(float x, float y) const {
  return {x * static_cast<float>(pixelWidth_), (1 - y) * static_cast<float>(pixelHeight_)};
}

}  // namespace Quillfen::App
