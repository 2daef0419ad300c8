#pragma once

#include <vector>

#include "core/player_trigger_events.h"
#include "platform/content/reflect.h"
#include "platform/math/quat.h"
#include "platform/math/vec.h"
#include "platform/scene/game_object.h"
#include "platform/signal/signal.h"

namespace Platform {
class Rigidbody;
class Collider;
class Image;
}  // namespace Platform
namespace Quillfen::Core {
class AreaArrowController;
}
namespace Quillfen::JoystickModule {
class JoystickController;
}

namespace Quillfen::ThirdPersonModule {

class PlayerAnimatorController;

// The player character: turns the joystick's stick vector into facing and
// velocity at the bought speed level, can be switched on and off as a whole,
// re-raises its trigger contacts for the carried stack, and points a small
// arrow at the first waiting mission.
class PlayerController : public Platform::Reflect<PlayerController>,
                         public Core::PlayerTriggerEvents {
 public:
  static constexpr const char* kTypeName = "PlayerController";
  static void Describe(Platform::Fields<PlayerController>& f);

  float runSpeed = 1.3f;
  float animationSpeed = 0.7f;
  // How fast the character gets up to speed, in units a second per second; 0 reaches
  // it at once. It always stops at once and turns at once.
  float acceleration = 0;
  float speedLevel = 0;
  // What each speed level adds to runSpeed. The content's runSpeed is in the hundreds (it is
  // multiplied by the physics step), where a tenth would make a bought upgrade worth nothing.
  float runSpeedPerLevel = 0.1f;
  Platform::Ref<Platform::Rigidbody> _rigidbody;
  Platform::Ref<Platform::GameObject> arrowObject;
  std::vector<Platform::Ref<Core::AreaArrowController>> waitingMissions;
  Platform::Ref<PlayerAnimatorController> playerAnimatorController;
  Platform::Ref<JoystickModule::JoystickController> joystickController;
  Platform::Signal<bool> OnTogglePlayer;
  Platform::Signal<Platform::Collider&> OnTriggerEnterEvent;
  Platform::Signal<Platform::Collider&> OnTriggerExitEvent;
  Platform::Signal<Platform::Collider&>& TriggerEntered() override { return OnTriggerEnterEvent; }
  Platform::Signal<Platform::Collider&>& TriggerExited() override { return OnTriggerExitEvent; }
  float playerForward = 0;
  Platform::Vec3 defaultPos;
  Platform::Quat defaultRot;

  bool _playing() const { return playing; }
  bool pressed() const { return pressed_; }

  void TogglePlayer(bool toggle);
  void ResetPlayer();
  void ResetPlayerPosition();
  void PlayerWin();
  void AddWaitingMission(Core::AreaArrowController* waitingObject, bool addtoend);
  void RemoveWaitingMission(Core::AreaArrowController* waitingObject);
  void ClearMissions() { waitingMissions.clear(); }

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnTriggerEnter(Platform::Collider& other) override;
  void OnTriggerExit(Platform::Collider& other) override;

 private:
  void SetJoysticks();
  void MovePlayer(Platform::Vec3 direction);
  void EndLevel() { TogglePlayer(false); }
  void StartNewLevel();
  void SetAnimatorSpeed(float speed);
  void StopBody();
  Platform::Vec3 AroundDominoes(Platform::Vec3 velocity);

  bool playing = true;
  bool pressed_ = false;
  bool won_ = false;  // PlayerWin made the body kinematic for good
  float speed_ = 0;   // the speed reached, towards the one the stick asks for
  // The dwell volumes of dominoes the character is in, standing ones among them.
  std::vector<Platform::Ref<Platform::Collider>> dominoesNear_;
  Platform::Vec3 slideWay_;  // the way round the dominoes it was last turned
  Platform::Vec3 slideFor_;  // the stick's way then
};

}  // namespace Quillfen::ThirdPersonModule
