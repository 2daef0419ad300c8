#pragma once

#include "app/bot/level_view.h"
#include "platform/math/vec.h"

namespace Quillfen::App {

class TouchLog;

// The two fingers a player uses: one holds the floating stick, the other taps the
// buttons. Both bots press, drag and lift through it, so a tap always lasts two frames
// and a lifted stick finger never comes down again in the same frame.
class Fingers {
 public:
  // Once a frame, before anything is pressed: the tapping finger lifts when its time
  // has come.
  void BeginFrame(TouchLog& touches, double time);

  bool stickDown() const { return stickDown_; }
  Platform::Vec2 anchor() const { return anchor_; }
  Platform::Vec2 stickAt() const { return stickAt_; }
  // False in the frame the stick finger was lifted.
  bool CanPress() const { return stickDown_ || liftedFrame_ != frame_; }
  void Press(Platform::Vec2 at);
  void Drag(Platform::Vec2 to);
  void Lift();

  // A tap is under way, or came less than half a second ago.
  bool Tapping() const { return frame_ <= tapUpFrame_ || time_ < tapReady_; }
  // Taps the button when it is shown and no other tap is under way.
  bool Tap(const ButtonView& button);
  long frame() const { return frame_; }

 private:
  TouchLog* touches_ = nullptr;
  long frame_ = 0;
  double time_ = 0;
  bool stickDown_ = false;
  Platform::Vec2 anchor_, stickAt_;
  long liftedFrame_ = -1;
  long tapUpFrame_ = -1;  // the tapping finger lifts in this frame
  Platform::Vec2 tapAt_;
  double tapReady_ = 0;  // no new tap before this time
};

}  // namespace Quillfen::App
