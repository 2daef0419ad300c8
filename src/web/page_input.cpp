#include "web/page_input.h"

#include <algorithm>

namespace Quillfen::Web {

using namespace Platform;

PageInput::PageInput(const char* target, App::TouchLog& touches)
    : target_(target), touches_(touches) {
  // Handled events are not passed on, so the page neither scrolls nor zooms and the
  // browser makes up no mouse events from the touches.
  emscripten_set_touchstart_callback(target_, this, true, OnTouch);
  emscripten_set_touchmove_callback(target_, this, true, OnTouch);
  emscripten_set_touchend_callback(target_, this, true, OnTouch);
  emscripten_set_touchcancel_callback(target_, this, true, OnTouch);
  emscripten_set_mousedown_callback(target_, this, true, OnMouse);
  // Moves and releases are heard on the whole page, so a drag that leaves the canvas
  // still ends.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, OnMouse);
}

PageInput::~PageInput() {
  emscripten_set_touchstart_callback(target_, nullptr, true, nullptr);
  emscripten_set_touchmove_callback(target_, nullptr, true, nullptr);
  emscripten_set_touchend_callback(target_, nullptr, true, nullptr);
  emscripten_set_touchcancel_callback(target_, nullptr, true, nullptr);
  emscripten_set_mousedown_callback(target_, nullptr, true, nullptr);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, nullptr);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, nullptr);
}

void PageInput::SetSizes(double cssWidth, double cssHeight, int pixelWidth, int pixelHeight) {
  cssWidth_ = std::max(cssWidth, 1.0);
  cssHeight_ = std::max(cssHeight, 1.0);
  pixelWidth_ = std::max(pixelWidth, 1);
  pixelHeight_ = std::max(pixelHeight, 1);
}

EM_BOOL PageInput::OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
  static_cast<PageInput*>(self)->Touch(type, *e);
  // A cancel cannot be prevented; the browser warns when asked to.
  return type != EMSCRIPTEN_EVENT_TOUCHCANCEL;
}

EM_BOOL PageInput::OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
  auto& input = *static_cast<PageInput*>(self);
  input.Mouse(type, *e);
  // Moving over the page without a drag keeps the browser's own handling.
  return type != EMSCRIPTEN_EVENT_MOUSEMOVE || input.mouseDown_;
}

void PageInput::Touch(int type, const EmscriptenTouchEvent& e) {
  for (int i = 0; i < e.numTouches; ++i) {
    const EmscriptenTouchPoint& t = e.touches[i];
    if (!t.isChanged) continue;
    const Vec2 at = ToPixels(static_cast<double>(t.targetX), static_cast<double>(t.targetY));
    const auto it = fingers_.find(t.identifier);
    switch (type) {
      case EMSCRIPTEN_EVENT_TOUCHSTART:
        if (it != fingers_.end()) break;
        fingers_[t.identifier] = nextFinger_;
        touches_.Press(nextFinger_++, at);
        break;
      case EMSCRIPTEN_EVENT_TOUCHMOVE:
        if (it != fingers_.end()) touches_.Move(it->second, at);
        break;
      case EMSCRIPTEN_EVENT_TOUCHEND:
        if (it == fingers_.end()) break;
        touches_.Release(it->second, at);
        fingers_.erase(it);
        break;
      case EMSCRIPTEN_EVENT_TOUCHCANCEL:
        if (it == fingers_.end()) break;
        touches_.Cancel(it->second);
        fingers_.erase(it);
        break;
      default:
        break;
    }
  }
  if (type == EMSCRIPTEN_EVENT_TOUCHSTART || type == EMSCRIPTEN_EVENT_TOUCHEND) Gesture();
}

void PageInput::Mouse(int type, const EmscriptenMouseEvent& e) {
  // Only the left button drags. The canvas fills the page from its top-left corner, so
  // the page's coordinates are the canvas's, also for events heard on the page.
  const Vec2 at = ToPixels(static_cast<double>(e.clientX), static_cast<double>(e.clientY));
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (e.button != 0 || mouseDown_) return;
      mouseDown_ = true;
      touches_.Press(kMouseFinger, at);
      Gesture();
      break;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
      if (mouseDown_) touches_.Move(kMouseFinger, at);
      break;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (e.button != 0 || !mouseDown_) return;
      mouseDown_ = false;
      touches_.Release(kMouseFinger, at);
      Gesture();
      break;
    default:
      break;
  }
}

void PageInput::CancelAll() {
  if (mouseDown_) touches_.Cancel(kMouseFinger);
  mouseDown_ = false;
  for (const auto& [identifier, finger] : fingers_) touches_.Cancel(finger);
  fingers_.clear();
}

Vec2 PageInput::ToPixels(double x, double y) const {
  const double sx = pixelWidth_ / cssWidth_, sy = pixelHeight_ / cssHeight_;
  return {static_cast<float>(x * sx), static_cast<float>((cssHeight_ - y) * sy)};
}

void PageInput::Gesture() {
  if (onGesture_) onGesture_(gestureData_);
}

}  // namespace Quillfen::Web
