#include "platform/feedback/feedback_log.h"

#include <utility>

namespace Platform {

void FeedbackLog::Record(FeedbackPlay play) {
  ++playCount_;
  plays_.push_back(std::move(play));
  if (plays_.size() > kKept) plays_.pop_front();
  // A listener may play more feedbacks; a deque keeps this element where it is meanwhile.
  onPlay.Invoke(plays_.back());
}

}  // namespace Platform
