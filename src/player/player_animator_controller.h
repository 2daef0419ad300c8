#pragma once

#include "platform/content/reflect.h"
#include "platform/math/vec.h"
#include "platform/scene/game_object.h"

namespace Platform {
class Animator;
}
namespace Quillfen::StackModule {
class PlayerStackController;
}

namespace Quillfen::ThirdPersonModule {

// Passes the character's running speed to its animation and, while anything
// is carried, puts both hands on the carried stack's handles in the IK pass.
class PlayerAnimatorController : public Platform::Reflect<PlayerAnimatorController> {
 public:
  static constexpr const char* kTypeName = "PlayerAnimatorController";
  static void Describe(Platform::Fields<PlayerAnimatorController>& f);

  Platform::Ref<Platform::Animator> animator;
  Platform::Ref<Platform::GameObject> stackArea;
  Platform::Ref<Platform::GameObject> rightHandle;
  Platform::Ref<Platform::GameObject> leftHandle;
  Platform::Vec3 rightHandRotation;
  Platform::Vec3 leftHandRotation;
  Platform::Ref<StackModule::PlayerStackController> playerStackController;

  void SetSpeed(float speed);

  void Start() override;
  void OnAnimatorIK(int layer) override;
};

}  // namespace Quillfen::ThirdPersonModule
