#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/content/reflect.h"
#include "platform/math/vec.h"

namespace Platform {

template <class E>
struct EnumNames;

enum class FeedbackKind { Sound, Particles, Shake, Haptic, Flash, ScalePunch };

template <>
struct EnumNames<FeedbackKind> {
  static constexpr std::pair<FeedbackKind, const char*> kNames[] = {
      {FeedbackKind::Sound, "Sound"}, {FeedbackKind::Particles, "Particles"},
      {FeedbackKind::Shake, "Shake"}, {FeedbackKind::Haptic, "Haptic"},
      {FeedbackKind::Flash, "Flash"}, {FeedbackKind::ScalePunch, "ScalePunch"},
  };
};

// One effect of a sequence; content writes {"kind": "Sound", "name": "pop", "intensity": 1,
// "duration": 0.1}. What name means depends on the kind: a sound, a particle effect...
struct Feedback {
  FeedbackKind kind = FeedbackKind::Sound;
  std::string name;
  float intensity = 1;
  float duration = 0.2f;
};

// A configured sequence of effects that game code plays at the object's position. The play
// goes to the world's FeedbackLog, which the renderer and the audio listen to; without one
// (a bare test world) a play does nothing.
class FeedbackPlayer : public Reflect<FeedbackPlayer> {
 public:
  static constexpr const char* kTypeName = "FeedbackPlayer";
  static void Describe(Fields<FeedbackPlayer>& f);

  std::vector<Feedback> feedbacks;

  void PlayFeedbacks();
  // Played where something else is: one player shared by many objects (a template's, say).
  void PlayFeedbacksAt(Vec3 position);
};

}  // namespace Platform
