/*
 * Reads, writes and copies the feedback entries of content, and turns a play request into one
 * record for the world's log. Both ways to play end in PlayFeedbacksAt, which adds the game time,
 * the place and the player itself to the list.
 */
#include "platform/feedback/feedback_player.h"

#include "platform/content/fields.h"
#include "platform/feedback/feedback_log.h"

namespace Platform {

template <>
struct Codec<Feedback> {
  static void Load(Feedback& v, const json& j, LoadContext& ctx, const std::string& at) {
    if (!j.is_object()) ctx.Fail(at, "expected {\"kind\": ..., \"name\": ...}");
    // Keys left out keep what v already holds: {"name": "pop"} on a fresh Feedback stays a Sound
    // of intensity 1 and duration 0.2.
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string here = at + "/" + it.key();
      if (it.key() == "kind") {
        Codec<FeedbackKind>::Load(v.kind, it.value(), ctx, here);
      } else if (it.key() == "name") {
        Codec<std::string>::Load(v.name, it.value(), ctx, here);
      } else if (it.key() == "intensity") {
        Codec<float>::Load(v.intensity, it.value(), ctx, here);
      } else if (it.key() == "duration") {
        Codec<float>::Load(v.duration, it.value(), ctx, here);
      } else {
        ctx.Fail(here, "unknown key; expected kind, name, intensity or duration");
      }
    }
  }
  static json Dump(const Feedback& v, const DumpContext& ctx) {
    return {{"kind", Codec<FeedbackKind>::Dump(v.kind, ctx)},
            {"name", v.name},
            {"intensity", v.intensity},
            {"duration", v.duration}};
  }
  // A Feedback refers to no objects, so there is nothing to remap and assignment is enough.
  static void Copy(Feedback& d, const Feedback& s, const Remap&) { d = s; }
};

void FeedbackPlayer::Describe(Fields<FeedbackPlayer>& f) {
  f.field("feedbacks", &FeedbackPlayer::feedbacks)
      .method("PlayFeedbacks", &FeedbackPlayer::PlayFeedbacks);
}

void FeedbackPlayer::PlayFeedbacks() { PlayFeedbacksAt(transform().position()); }

void FeedbackPlayer::PlayFeedbacksAt(Vec3 position) {
  if (FeedbackLog* log = world().Get<FeedbackLog>())
    log->Record({world().time().time, position, this, feedbacks});
}

}  // namespace Platform
