#pragma once

#include <vector>

#include "platform/content/reflect.h"
#include "platform/scene/ref.h"

namespace Platform {
class VirtualCamera;
class Button;
}  // namespace Platform
class DominoChainController;
class DominoController;

// The level's finishing control: hidden until every slot is filled; its
// button topples the trigger dominoes.
class LevelCompleteTrigger : public Platform::Reflect<LevelCompleteTrigger> {
 public:
  static constexpr const char* kTypeName = "LevelCompleteTrigger";
  static void Describe(Platform::Fields<LevelCompleteTrigger>& f);

  Platform::Ref<Platform::Button> button;

  void SetDomino(const std::vector<DominoController*>& dominoControllers, float dropSpeed);

 private:
  Platform::Routine Effects();
};
