#pragma once

#include <emscripten/html5.h>

#include <map>

#include "app/touch_log.h"

namespace Quillfen::Web {

// Turns the canvas's touch and mouse events into the game's touches, through the run's touch
// log, in the drawing buffer's pixels from the bottom-left corner. Every finger of a touch
// screen is a touch of its own that keeps its id from down to up; the mouse is one more
// finger. A cancelled touch (the browser took it for a gesture, a call came in) is cancelled
// in the game too, and so is every touch when the page is hidden.
class PageInput {
 public:
  // Listens on the element `target` (a CSS selector) for as long as this lives.
  PageInput(const char* target, App::TouchLog& touches);
  ~PageInput();
  PageInput(const PageInput&) = delete;
  PageInput& operator=(const PageInput&) = delete;

  // The canvas's size in CSS pixels (what events come in) and in drawing-buffer pixels.
  void SetSizes(double cssWidth, double cssHeight, int pixelWidth, int pixelHeight);
  void CancelAll();

  // Called at the first press and release, which is when a browser lets sound start.
  void SetOnGesture(void (*callback)(void*), void* data) {
    onGesture_ = callback;
    gestureData_ = data;
  }

 private:
  static constexpr int kMouseFinger = 0;

  static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self);
  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self);
  void Touch(int type, const EmscriptenTouchEvent& e);
  void Mouse(int type, const EmscriptenMouseEvent& e);
  Platform::Vec2 ToPixels(double x, double y) const;
  void Gesture();

  const char* target_;
  App::TouchLog& touches_;
  double cssWidth_ = 1, cssHeight_ = 1;
  int pixelWidth_ = 1, pixelHeight_ = 1;
  bool mouseDown_ = false;
  std::map<long, int> fingers_;  // the browser's touch identifier -> the game's finger
  int nextFinger_ = 1;
  void (*onGesture_)(void*) = nullptr;
  void* gestureData_ = nullptr;
};

}  // namespace Quillfen::Web
