#pragma once

namespace Quillfen::App {

class TouchLog;

// Something that plays the game through touches alone, a frame at a time.
class Autoplay {
 public:
  virtual ~Autoplay() = default;
  // Once a frame, before the world's tick.
  virtual void Step(TouchLog& touches) = 0;
};

}  // namespace Quillfen::App
