#pragma once

#include "platform/content/reflect.h"
#include "platform/math/quat.h"
#include "platform/scene/ref.h"

namespace Platform {
class GameObject;
class SpriteRenderer;
}  // namespace Platform
class DominoAsset;
class DominoChainController;
class DominoController;

// One place in a chain where a domino stands: Open (empty), Claimed (a domino
// is on its way) or Occupied.
class DominoSlotController : public Platform::Reflect<DominoSlotController> {
 public:
  static constexpr const char* kTypeName = "DominoSlotController";
  static void Describe(Platform::Fields<DominoSlotController>& f);

  Platform::Ref<DominoAsset> dominoAsset;
  Platform::Quat dominoRotation;
  bool isTrigger = false;
  bool isFull = false;
  Platform::Ref<DominoChainController> dominoChainController;

  // Claimed or Occupied (true), or Open again; its chain keeps count.
  void SetFull(bool full);
  // The marker that shows the empty slot.
  Platform::SpriteRenderer* marker() const;

  void Awake() override;
  // Stands `domino` in this slot as a landing does: the slot full, the domino's body frozen
  // where it is, and the domino set into the slot and its chain.
  void Seat(Platform::GameObject& domino);
  void OnDestroy() override;
  // The domino has landed: it takes the slot's trigger flag; collider and marker go off.
  void DominoSetted(DominoController& dominoController);
  // The fallen domino was cleared: the slot is Open again.
  void ResetSlot();

 private:
  friend class DominoChainController;
  Platform::Ref<Platform::SpriteRenderer> marker_;
  Platform::Ref<DominoChainController> enlistedIn_;
  int openAt_ = -1;  // its place among the chain's open slots
};
