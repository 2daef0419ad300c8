#pragma once

#include "platform/scene/world.h"

namespace Quillfen::LevelModule {

// A run started on one level (a designer's --level N): the level selector begins with the
// level scene of that index, even one past the levels the game goes round, and goes on from
// it as from a saved level.
class LevelChoice : public Platform::Subsystem {
 public:
  explicit LevelChoice(int index) : index_(index) {}
  int index() const { return index_; }

 private:
  int index_;
};

}  // namespace Quillfen::LevelModule
