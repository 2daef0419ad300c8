#include "player/player_controller.h"

#include <algorithm>
#include <cmath>

#include "core/area_arrow_controller.h"
#include "core/game_controller.h"
#include "core/level_session.h"
#include "core/save_keys.h"
#include "domino/domino_controller.h"
#include "platform/content/fields.h"
#include "platform/physics/collider.h"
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

namespace {
// How close to a standing domino's face the character's capsule turns aside.
constexpr float kDominoSkin = 0.03f;
}  // namespace

void PlayerController::Describe(Fields<PlayerController>& f) {
  f.field("runSpeed", &PlayerController::runSpeed, Range::Above(0))
      .field("animationSpeed", &PlayerController::animationSpeed)
      .field("acceleration", &PlayerController::acceleration)
      .field("speedLevel", &PlayerController::speedLevel)
      .field("runSpeedPerLevel", &PlayerController::runSpeedPerLevel, Range::AtLeast(0))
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
  joystickController->OnTouchBegan.AddListener(this, [](PlayerController& self) {
    self.pressed_ = true;
    if (self._rigidbody && !self.won_) self._rigidbody->SetKinematic(false);
  });
  joystickController->OnTouchEnd.AddListener(this,
                                             [](PlayerController& self) { self.ResetPlayer(); });
  joystickController->OnTouchMove.AddListener(
      this, [](PlayerController& self, Vec3 direction) { self.MovePlayer(direction); });
}

void PlayerController::Start() {
  Core::LevelSession& session = *Core::LevelSession::instance;
  Ref<PlayerController> self(this);
  session.ListenToEveryLevelEnd(*this, [self] { self->EndLevel(); });
  session.LevelLoaded().AddListener(this, [](PlayerController& self) { self.StartNewLevel(); });
  speedLevel = static_cast<float>(Core::SaveKeys::Load(world(), Core::SaveKeys::kSpeedLevel));
}

void PlayerController::SetAnimatorSpeed(float speed) {
  if (playerAnimatorController) playerAnimatorController->SetSpeed(speed);
}

// Only the stick moves the character. The body floats at its frozen height, so nothing
// rubs it to a stop: without this, a knock from a domino landing beside it would set an
// idle character drifting for good, into the chains it then topples.
void PlayerController::FixedUpdate() {
  if (pressed_) return;
  StopBody();
  // Nor does a domino tipping or landing beside it shove it along: without a finger on the
  // stick the body is moved by nothing.
  if (_rigidbody) _rigidbody->SetKinematic(true);
}

void PlayerController::StopBody() {
  speed_ = 0;
  if (_rigidbody) _rigidbody->SetVelocity(Vec3::Zero());
}

// A domino that the character walks into turns it aside along the domino's face
// instead of holding it there, so a chain survives being walked along, back along and
// across, and only a deliberate stay beside a domino pushes it over. Wedged between two,
// it takes the way out nearest to where the stick points; it never stands still while the
// stick is held.
Vec3 PlayerController::AroundDominoes(Vec3 velocity) {
  const auto* capsule = GetComponent<CapsuleCollider>();
  const float reach = (capsule ? capsule->radius() : 0.5f) + kDominoSkin;
  const Vec3 me = transform().position();
  struct Touch {
    Vec3 normal;  // away from the domino, on the ground
    Vec3 round;   // along its face towards its nearer end
  };
  std::vector<Touch> touches;
  for (const Ref<Collider>& near : dominoesNear_) {
    const Collider* volume = near.get();
    if (!volume || !volume->enabled()) continue;
    // Standing in a slot, lying in a pile or fallen: any domino that is not carried.
    const BoxCollider* body = nullptr;
    for (const BoxCollider* box : volume->gameObject().GetComponents<BoxCollider>())
      if (!box->isTrigger() && box->enabled()) body = box;
    if (!body) continue;
    // The domino's outline on the ground at its foot, its middle and its top, which a
    // lean moves; and the point of them nearest the character.
    const Transform& t = body->transform();
    const Vec3 half = Scale(body->size(), t.lossyScale()) * 0.5f;
    const Vec3 right = Normalized(Vec3{t.right().x, 0, t.right().z});
    const Vec3 forward = Normalized(Vec3{t.forward().x, 0, t.forward().z});
    const Vec3 centre = t.TransformPoint(body->center());
    Vec3 off, gap;
    float distance = 1e9f;
    for (const float height : {-1.0f, 0.0f, 1.0f}) {
      const Vec3 at = centre + t.up() * (half.y * height);
      const Vec3 o{me.x - at.x, 0, me.z - at.z};
      const Vec3 g = o - right * std::clamp(Dot(o, right), -half.x, half.x) -
                     forward * std::clamp(Dot(o, forward), -half.z, half.z);
      if (Magnitude(g) < distance) distance = Magnitude(g), gap = g, off = o;
    }
    if (distance > reach || distance < 1e-5f) continue;
    const Vec3 normal = gap / distance;
    const Vec3 tangent{-normal.z, 0, normal.x};
    touches.push_back({normal, Dot(off, tangent) < 0 ? tangent * -1.0f : tangent});
  }
  const float speed = Magnitude(velocity);
  if (touches.empty() || speed <= 0) {
    slideWay_ = Vec3::Zero();
    return velocity;
  }
  auto free = [&](Vec3 way) {
    for (const Touch& t : touches)
      if (Dot(way, t.normal) < -0.02f) return false;
    return true;
  };
  const Vec3 wanted = velocity / speed;
  if (free(wanted)) {
    slideWay_ = Vec3::Zero();
    return velocity;
  }
  // Once turned aside, it keeps that way round while it can and the stick holds its way,
  // even when that leads back out of a corner, instead of swinging back and forth in it.
  if (SqrMagnitude(slideWay_) > 0 && free(slideWay_) && Dot(wanted, slideFor_) > 0.87f)
    return slideWay_ * speed;
  // Along one of the faces touched, the one nearest the stick's way; else straight out.
  Vec3 best = Vec3::Zero();
  float closest = -2;
  for (const Touch& t : touches) {
    const Vec3 slide = wanted - t.normal * Dot(wanted, t.normal);
    // Straight at the face: round its nearer end.
    const Vec3 along = Magnitude(slide) < 0.25f ? t.round : Normalized(slide);
    for (const Vec3& way : {along, along * -1.0f})
      if (free(way) && Dot(way, wanted) > closest) closest = Dot(way, wanted), best = way;
  }
  if (closest < -1) {
    for (const Touch& t : touches) best = best + t.normal;
    best = Normalized(best);
  }
  slideWay_ = best;
  slideFor_ = wanted;
  return best * speed;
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
    const float fullTilt = step * (runSpeed + speedLevel * runSpeedPerLevel);
    const float wanted = fullTilt * m;
    // Up to full tilt it gets going at its acceleration; beyond, a finger dragged past the
    // stick's edge runs it faster at once, for that step.
    const float ramped = speed_ + acceleration * step;
    speed_ = acceleration > 0 && wanted > speed_ && ramped < fullTilt ? std::min(wanted, ramped)
                                                                      : wanted;
    if (_rigidbody) _rigidbody->SetVelocity(AroundDominoes(forward * speed_));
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
  won_ = true;
  if (_rigidbody) _rigidbody->SetKinematic(true);
}

void PlayerController::OnTriggerEnter(Collider& other) {
  if (other.GetComponent<DominoController>()) {
    std::erase_if(dominoesNear_, [](const Ref<Collider>& c) { return !c; });
    dominoesNear_.push_back(&other);
  }
  OnTriggerEnterEvent.Invoke(other);
}

void PlayerController::OnTriggerExit(Collider& other) {
  std::erase_if(dominoesNear_, [&](const Ref<Collider>& c) { return !c || c.get() == &other; });
  OnTriggerExitEvent.Invoke(other);
}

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
