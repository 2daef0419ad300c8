/*
 * Carries a component's requests to the world of its object. Nearly all of it goes through
 * gameObject_, which stays null until GameObject::Attach sets it, so a component's constructor
 * cannot use it.
 */
#include "platform/scene/component.h"

#include "platform/log/log.h"
#include "platform/scene/world.h"

namespace Platform {

Transform& Component::transform() const { return gameObject_->transform(); }

World& Component::world() const { return gameObject_->world(); }

HandleTable* Component::Table() const { return &gameObject_->world().handles(); }

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

void Component::PauseUpdates(bool paused) { world().PauseUpdates(*this, paused); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Until awoken_ is set, or while the object is inactive, only the flag changes.
  if (!awoken_ || !gameObject_->activeInHierarchy()) return;
  if (enabled && !live_) {
    world().EnableComponent(*this);
  } else if (!enabled && live_) {
    world().DisableComponent(*this);
  }
}

RoutineId Component::StartCoroutine(Routine routine) {
  // The object's activity decides, not enabled_: a disabled component on an active object may
  // still start a routine.
  if (!gameObject_->activeInHierarchy()) {
    world().log().Warning("A routine cannot start on the inactive object " + gameObject_->name());
    return 0;
  }
  return world().routines().Start(*this, std::move(routine));
}

void Component::StopCoroutine(RoutineId id) { world().routines().Stop(id); }

void Component::StopAllCoroutines() { world().routines().StopAll(*this); }

}  // namespace Platform
