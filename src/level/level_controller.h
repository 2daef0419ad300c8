#pragma once

#include <vector>

#include "core/level_monitor.h"
#include "platform/content/reflect.h"
#include "platform/scene/ref.h"

namespace Platform {
class VirtualCamera;
class Button;
}  // namespace Platform
class DominoChainController;
class DominoController;

// Watches the level's chains: drives the progress bar, offers the finale when
// every slot is full, and once a topple has come to rest completes the level
// or clears the fallen dominoes so their slots can be filled again.
class LevelController : public Platform::Reflect<LevelController, Quillfen::Core::LevelMonitor> {
 public:
  static constexpr const char* kTypeName = "LevelController";
  static void Describe(Platform::Fields<LevelController>& f);

  Platform::Ref<Platform::VirtualCamera> virtualCamera;
  std::vector<Platform::Ref<DominoChainController>> dominoChainControllers;
  float dominoDropSpeed = 0.7f;
  bool completeUiActive = false;
  int totalDominoCount = 0;
  int totalSlotCount = 0;
  bool dominoCoroutine = false;

  // Called by every domino as it starts to fall.
  void CheckDominosCompleted() override;

  void Awake() override;
  void Update() override;

 private:
  Platform::Routine CheckDominoIEnumarator();
  bool AnyDroppingDomino() const;

  int drops_ = 0;  // dominoes that have started to fall in this level
};
