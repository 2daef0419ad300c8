#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/feedback/feedback_player.h"
#include "platform/math/vec.h"
#include "platform/scene/ref.h"
#include "platform/scene/world.h"
#include "platform/signal/signal.h"

namespace Platform {

// One play: when (scaled game seconds), where, by whom, and a copy of what was played, which
// stays readable after the player is gone.
struct FeedbackPlay {
  double time = 0;
  Vec3 position;
  Ref<FeedbackPlayer> player;
  std::vector<Feedback> feedbacks;
};

// Every feedback play of the world. Headless, the record is the whole effect; a renderer or
// the audio subscribe to onPlay.
class FeedbackLog : public Subsystem {
 public:
  SubsystemOrder order() const override { return SubsystemOrder::Feedback; }
  // Enough for any test to look back on; a long session does not grow without end.
  static constexpr size_t kKept = 256;

  Signal<const FeedbackPlay&> onPlay;

  void Record(FeedbackPlay play);
  // The latest plays, oldest first.
  const std::deque<FeedbackPlay>& plays() const { return plays_; }
  int64_t playCount() const { return playCount_; }

 private:
  std::deque<FeedbackPlay> plays_;
  int64_t playCount_ = 0;
};

}  // namespace Platform
