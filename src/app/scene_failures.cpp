/*
 * Turns the world's scene-load signal into a result a run can poll after each tick; the listener
 * captures this object, so the world has to outlive it.
 */
#include "app/scene_failures.h"

#include "platform/scene/world.h"

namespace Quillfen::App {

using namespace Platform;

SceneFailures::SceneFailures(World& world) : world_(world) {
  listener_ = world.sceneLoadFailed.AddListener([this](const SceneLoadFailure& failure) {
    if (first_.empty()) first_ = failure.path + " could not be loaded: " + failure.error;
  });
}

SceneFailures::~SceneFailures() { world_.sceneLoadFailed.RemoveListener(listener_); }

bool SceneFailures::Check(std::string* error) const {
  if (first_.empty()) return true;
  *error = first_;
  return false;
}

}  // namespace Quillfen::App
