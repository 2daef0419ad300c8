#pragma once

#include "platform/feedback/feedback_log.h"
#include "platform/scene/world.h"

namespace Quillfen::Web {

// The feedbacks' sounds through the page's Web Audio, the very samples the desktop plays,
// and their haptics through the browser's vibration where it has one. A browser lets sound
// start only from a person's gesture: until Unlock is called from one, plays are dropped.
class PageSound {
 public:
  // Listens to the world's feedback plays until destroyed; the world must outlive this.
  explicit PageSound(Platform::World& world);
  ~PageSound();
  PageSound(const PageSound&) = delete;
  PageSound& operator=(const PageSound&) = delete;

  void Unlock();

 private:
  Platform::FeedbackLog* log_ = nullptr;
  Platform::ListenerId listener_ = 0;
};

}  // namespace Quillfen::Web
