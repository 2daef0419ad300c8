#pragma once

#include <string>

#include "platform/signal/signal.h"

namespace Platform {
class World;
}

namespace Quillfen::App {

// Keeps the first scene of a run that could not be built. A host stops the run on it: the
// game cannot go on without its start, its main scene or a level, and an empty world that
// plays on would look like a success.
class SceneFailures {
 public:
  explicit SceneFailures(Platform::World& world);
  ~SceneFailures();
  SceneFailures(const SceneFailures&) = delete;
  SceneFailures& operator=(const SceneFailures&) = delete;

  // False with the scene and its error once one failed.
  bool Check(std::string* error) const;

 private:
  Platform::World& world_;
  Platform::ListenerId listener_ = 0;
  std::string first_;
};

}  // namespace Quillfen::App
