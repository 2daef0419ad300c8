/*
 * Restarts an age at each enable, plays the linked feedbacks if there are some, and destroys the
 * whole game object once a positive lifetime has passed.
 */
#include "platform/feedback/effect.h"

#include "platform/content/fields.h"
#include "platform/feedback/feedback_player.h"
#include "platform/scene/world.h"

namespace Platform {

void Effect::Describe(Fields<Effect>& f) {
  f.field("lifetime", &Effect::lifetime).field("feedbacks", &Effect::feedbacks);
}

void Effect::OnEnable() {
  age_ = 0;
  if (feedbacks) feedbacks->PlayFeedbacks();
}

void Effect::Update() {
  age_ += world().time().deltaTime;
  if (lifetime > 0 && age_ >= lifetime) world().Destroy(gameObject());
}

}  // namespace Platform
