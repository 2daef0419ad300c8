#pragma once

#include <array>

#include "platform/content/reflect.h"
#include "platform/math/vec.h"
#include "platform/scene/game_object.h"
#include "platform/tween/tweens.h"

namespace Platform {
class FeedbackPlayer;
class Rigidbody;
class Outline;
class BoxCollider;
class Collider;
}  // namespace Platform
namespace Quillfen::StackModule {
class PlayerStackObject;
}
class AreaTrigger;
class DominoAsset;
class DominoSlotController;

// A single domino once it stands in a chain: it leans away from a player who
// walks up, is pushed over by a one-second stay, and a tipping domino knocks
// over every standing one it sweeps into. Each fall pays one unit of currency.
class DominoController : public Platform::Reflect<DominoController> {
 public:
  static constexpr const char* kTypeName = "DominoController";
  // The longest a domino may take to fall over: a longer fall never lets the chain's
  // topple end.
  static constexpr double kMaxDropSeconds = 10;
  static void Describe(Platform::Fields<DominoController>& f);

  bool isBroken = false;
  bool isTrigger = false;
  bool dropping = false;
  bool droppedOneDomino = false;
  Platform::Ref<Platform::FeedbackPlayer> dropFeedbacks;  // played where the domino stands
  // The "+1" a domino pushed over during play shows, copied from this template as it falls.
  Platform::Ref<Platform::GameObject> popUp;
  Platform::Ref<DominoAsset> dominoAsset;
  Platform::Ref<Quillfen::StackModule::PlayerStackObject> playerStackObject;
  Platform::Ref<Platform::Rigidbody> rigidbody;
  Platform::Ref<DominoSlotController> dominoSlotController;
  Platform::Ref<AreaTrigger> areaTrigger;
  Platform::Vec3 triggeredPlayerPos;
  Platform::Ref<Platform::Outline> outlinable;
  float dropSpeed = 0.7f;                  // seconds to fall over
  std::array<Platform::TweenHandle, 3> t;  // t[0] the lean: its turn, slide and dwell volume
  Platform::Vec3 defaultEular;
  Platform::Vec3 defaultPos;

  void SetSlot(DominoSlotController& slot);
  void DropDomino(Platform::Vec3 playerPos, float dropSpeed);
  // The kind's standing look: its material, and its symbol on the faces.
  void SetNormalMaterial();
  Platform::Routine ResetSlot(float waits);

  void Awake() override;
  void OnCollisionEnter(const Platform::Collision& collision) override;

 private:
  Platform::BoxCollider* DwellVolume();
  void Lean(float degrees);
  void KillLean();
  Platform::Vec3 dwellCentre_;  // the dwell volume's centre while the domino stands upright
};
