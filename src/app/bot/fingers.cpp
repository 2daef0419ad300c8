/*
 * Turns what the bots want into touch events. BeginFrame has to run first in each frame, as it
 * supplies the log, time and frame number that the other methods work with. The stick and the
 * tapping finger keep separate state, so a button can be tapped while the stick is held.
 */
#include "app/bot/fingers.h"

#include <cmath>

#include "app/touch_log.h"

namespace Quillfen::App {

using namespace Platform;

namespace {
constexpr int kStickFinger = 0;
constexpr int kTapFinger = 1;
}  // namespace

void Fingers::BeginFrame(TouchLog& touches, double time) {
  touches_ = &touches;
  time_ = time;
  ++frame_;
  if (frame_ == tapUpFrame_) touches.Release(kTapFinger, tapAt_);
}

void Fingers::Press(Vec2 at) {
  if (stickDown_ || !CanPress()) return;
  anchor_ = stickAt_ = at;
  touches_->Press(kStickFinger, at);
  stickDown_ = true;
}

void Fingers::Drag(Vec2 to) {
  if (!stickDown_ || to == stickAt_) return;
  touches_->Move(kStickFinger, to);
  stickAt_ = to;
}

void Fingers::Lift() {
  if (!stickDown_ || !touches_) return;
  touches_->Release(kStickFinger, stickAt_);
  stickDown_ = false;
  liftedFrame_ = frame_;
}

bool Fingers::Tap(const ButtonView& button) {
  if (!button.shown || Tapping()) return false;
  tapAt_ = {std::round(button.centre.x), std::round(button.centre.y)};
  touches_->Press(kTapFinger, tapAt_);
  // Pressed in frame 10, the finger is released by BeginFrame in frame 12.
  tapUpFrame_ = frame_ + 2;
  tapReady_ = time_ + 0.5;
  return true;
}

}  // namespace Quillfen::App
