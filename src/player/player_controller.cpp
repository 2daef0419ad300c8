#include "player/player_controller.h"

#include <algorithm>
#include <cmath>

#include "core/game_controller.h"
#include "core/save_keys.h"
#include "guidance/area_arrow_controller.h"
#include "level/level_selector.h"
#include "platform/content/fields.h"
#include "platform/physics/rigidbody.h"
#include "platform/save/save_store.h"
#include "platform/scene/world.h"
#include "player/joystick_controller.h"
#include "player/player_animator_controller.h"

namespace Quillfen::ThirdPersonModule {

namespace {
constexpr float kMostTilt = 2;
}  // namespace

using namespace Platform;
using LevelModule::LevelSelector;

void PlayerController::Describe(Fields<PlayerController>& f) {
  f.field("runSpeed", &PlayerController::runSpeed, Range::Above(0))
      .field("animationSpeed", &PlayerController::animationSpeed)
      .field("speedLevel", &PlayerController::speedLevel)
      .field("arrowObject", &PlayerController::arrowObject)
      .field("waitingMissions", &PlayerController::waitingMissions)
      .field("playing", &PlayerController::playing)
      .field("pressed", &PlayerController::pressed_)
      .field("OnTogglePlayer", &PlayerController::OnTogglePlayer)
      .field("playerForward", &PlayerController::playerForward)
      .field("defaultPos", &PlayerController::defaultPos)
      .field("defaultRot", &PlayerController::defaultRot)
      .method("PlayerWin", &PlayerController::PlayerWin);
}

void PlayerController::Awake() {
  playerAnimatorController = gameObject().GetComponentInChildren<PlayerAnimatorController>();
  _rigidbody = GetComponent<Rigidbody>();
  playerForward = transform().localEulerAngles().y;
  SetJoysticks();
  defaultPos = transform().position();
  defaultRot = transform().rotation();
}

void PlayerController::SetJoysticks() {
  joystickController = GetComponent<JoystickModule::JoystickController>();
  if (!joystickController) return;
  joystickController->OnTouchBegan.AddListener(
      this, [](PlayerController& self) { self.pressed_ = true; });
  joystickController->OnTouchEnd.AddListener(this,
                                             [](PlayerController& self) { self.ResetPlayer(); });
  joystickController->OnTouchMove.AddListener(
      this, [](PlayerController& self, Vec3 direction) { self.MovePlayer(direction); });
}

void PlayerController::Start() {
  LevelSelector& selector = *LevelSelector::instance;
  Ref<PlayerController> self(this);
  selector.ListenToEveryLevelEnd(*this, [self] { self->EndLevel(); });
  selector.OnLevelLoaded.AddListener(this, [](PlayerController& self) { self.StartNewLevel(); });
  speedLevel = static_cast<float>(Core::SaveKeys::Load(world(), Core::SaveKeys::kSpeedLevel));
}

void PlayerController::SetAnimatorSpeed(float speed) {
  if (playerAnimatorController) playerAnimatorController->SetSpeed(speed);
}

// Only the stick moves the character. The body floats at its frozen height, so nothing
// rubs it to a stop: without this, a knock from a domino landing beside it would set an
// idle character drifting for good, into the chains it then topples.
void PlayerController::FixedUpdate() {
  if (!pressed_) StopBody();
}

void PlayerController::StopBody() {
  if (_rigidbody) _rigidbody->SetVelocity(Vec3::Zero());
}

void PlayerController::MovePlayer(Vec3 direction) {
  const auto* game = Core::GameController::instance;
  if (!pressed_ || !playing || !game || !game->IsRunning()) return;
  // The stick reads past 1 for the step in which a finger jumps beyond its radius: a quick
  // thumb reads up to 2 and runs faster for that step, but a swipe across the screen reads up
  // to 16, a step long enough to carry the character through a wall.
  const float m =
      std::min(std::sqrt(direction.x * direction.x + direction.y * direction.y), kMostTilt);
  if (m > 0) {
    const Vec3 look = ToEuler(LookRotation({direction.x, 0, direction.y}, Vec3::Up()));
    const Quat target = Euler({look.x, look.y + playerForward, look.z});
    if (_rigidbody) _rigidbody->MoveRotation(target);
    // The facing the body takes on in this step.
    const Vec3 forward = target * Vec3::Forward();
    const float step = world().time().fixedDeltaTime;
    if (_rigidbody) _rigidbody->SetVelocity(forward * step * (runSpeed + speedLevel * 0.1f) * m);
    SetAnimatorSpeed(m * (animationSpeed + speedLevel * 0.1f));
  } else {
    SetAnimatorSpeed(0);
    StopBody();
  }
}

void PlayerController::TogglePlayer(bool toggle) {
  playing = toggle;
  if (!toggle) ResetPlayer();
  OnTogglePlayer.Invoke(toggle);
}

void PlayerController::ResetPlayer() {
  pressed_ = false;
  SetAnimatorSpeed(0);
  StopBody();
}

void PlayerController::StartNewLevel() {
  ResetPlayerPosition();
  TogglePlayer(true);
}

void PlayerController::ResetPlayerPosition() {
  transform().SetPosition(defaultPos);
  transform().SetRotation(defaultRot);
}

void PlayerController::PlayerWin() {
  if (_rigidbody) _rigidbody->SetKinematic(true);
}

void PlayerController::OnTriggerEnter(Collider& other) { OnTriggerEnterEvent.Invoke(other); }

void PlayerController::OnTriggerExit(Collider& other) { OnTriggerExitEvent.Invoke(other); }

void PlayerController::AddWaitingMission(Core::AreaArrowController* waitingObject, bool addtoend) {
  if (addtoend) {
    waitingMissions.push_back(waitingObject);
  } else {
    waitingMissions.insert(waitingMissions.begin(), waitingObject);
  }
}

void PlayerController::RemoveWaitingMission(Core::AreaArrowController* waitingObject) {
  auto it = std::find_if(
      waitingMissions.begin(), waitingMissions.end(),
      [&](const Ref<Core::AreaArrowController>& m) { return m.get() == waitingObject; });
  if (it != waitingMissions.end()) waitingMissions.erase(it);
}

void PlayerController::Update() {
  GameObject* arrow = arrowObject.get();
  if (waitingMissions.empty()) {
    if (arrow && arrow->activeSelf()) arrow->SetActive(false);
    return;
  }
  if (!arrow) return;
  if (!arrow->activeSelf()) arrow->SetActive(true);
  Core::AreaArrowController* first = waitingMissions.front().get();
  if (!first) {
    waitingMissions.erase(waitingMissions.begin());
    arrow->SetActive(false);
    return;
  }
  const Vec3 mission = first->transform().position();
  const Vec3 me = transform().position();
  const float dx = mission.x - me.x;
  const float dz = mission.z - me.z;
  if (std::sqrt(dx * dx + dz * dz) <= 1.5f) {
    arrow->SetActive(false);
    return;
  }
  const Vec3 arrowPos = arrow->transform().position();
  arrow->transform().LookAt({mission.x, arrowPos.y, mission.z}, Vec3::Up());
}

}  // namespace Quillfen::ThirdPersonModule
