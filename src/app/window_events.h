#pragma once

#include <SDL.h>

#include <map>

#include "app/touch_log.h"

namespace Quillfen::App {

// Turns a window's SDL events into what the game hears of them: the mouse acts as one
// finger and a touch screen's fingers as many, all through the run's touch log in the
// game's pixel space (the drawable's pixels, from the bottom-left corner). Keys and
// window changes come back as requests for the host.
class WindowEvents {
 public:
  enum class Request { None, Quit, ToggleFullscreen, ToggleMute };

  explicit WindowEvents(TouchLog& touches) : touches_(touches) {}

  // The window's size in screen points (what mouse positions come in) and in pixels
  // (what GL draws), which differ on a high-DPI screen.
  void SetSizes(int pointWidth, int pointHeight, int pixelWidth, int pixelHeight);
  Request Handle(const SDL_Event& e);
  // While minimised or hidden the game stands still and nothing is drawn: no ticks, so
  // neither kind of time moves on.
  bool minimised() const { return minimised_; }

 private:
  static constexpr int kMouseFinger = 0;

  void HandlePointer(const SDL_Event& e);
  void HandleWindow(const SDL_WindowEvent& e);
  // A finger held while the window loses focus would never be lifted.
  void CancelAll();
  Platform::Vec2 FromPoints(int x, int y) const;
  Platform::Vec2 FromUnit(float x, float y) const;

  TouchLog& touches_;
  int pointWidth_ = 1, pointHeight_ = 1, pixelWidth_ = 1, pixelHeight_ = 1;
  bool minimised_ = false;
  bool mouseDown_ = false;
  std::map<SDL_FingerID, int> fingers_;
  int nextFinger_ = 1;
};

}  // namespace Quillfen::App
