#pragma once

#include "platform/content/reflect.h"
#include "platform/scene/ref.h"

namespace Platform {

class FeedbackPlayer;

// An effect object (a splash, a burst of confetti): it plays its feedbacks each
// time it is switched on and, with a lifetime, removes itself after it.
class Effect : public Reflect<Effect> {
 public:
  static constexpr const char* kTypeName = "Effect";
  static void Describe(Fields<Effect>& f);

  float lifetime = 0;  // seconds; 0 keeps the object
  Ref<FeedbackPlayer> feedbacks;

  void OnEnable() override;
  void Update() override;

 private:
  float age_ = 0;
};

}  // namespace Platform
