/*
 * Takes a domino from its slot through its fall to its removal. SetSlot stores the rest pose and
 * listens to the area trigger: entering starts a lean, leaving puts the domino back, and the
 * finished timer calls DropDomino. A falling domino that touches a standing one reaches DropDomino
 * through OnCollisionEnter, so the fall passes down the row. DropDomino tells the chain and then
 * the level monitor, and ResetSlot later empties the slot and destroys the domino.
 */
#include "domino/domino_controller.h"

#include "core/area_trigger.h"
#include "core/game_controller.h"
#include "core/level_monitor.h"
#include "core/level_session.h"
#include "core/one_point_controller.h"
#include "core/player_stack_object.h"
#include "domino/domino_asset.h"
#include "domino/domino_chain_controller.h"
#include "domino/domino_slot_controller.h"
#include "platform/content/fields.h"
#include "platform/feedback/feedback_player.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/outline.h"
#include "platform/scene/world.h"
#include "platform/services/services.h"
#include "platform/tween/body_tweens.h"
#include "platform/tween/tweens.h"

using namespace Platform;
using Quillfen::StackModule::PlayerStackObject;

void DominoController::Describe(Fields<DominoController>& f) {
  f.field("isBroken", &DominoController::isBroken)
      .field("isTrigger", &DominoController::isTrigger)
      .field("dropping", &DominoController::dropping)
      .field("droppedOneDomino", &DominoController::droppedOneDomino)
      .field("dropFeedbacks", &DominoController::dropFeedbacks)
      .field("popUp", &DominoController::popUp)
      .field("dominoAsset", &DominoController::dominoAsset)
      .field("dominoSlotController", &DominoController::dominoSlotController)
      .field("triggeredPlayerPos", &DominoController::triggeredPlayerPos)
      .field("dropSpeed", &DominoController::dropSpeed, Range::AboveUpTo(0, kMaxDropSeconds))
      .field("defaultEular", &DominoController::defaultEular)
      .field("defaultPos", &DominoController::defaultPos);
}

// The area trigger is switched off here and on again in SetSlot, so a domino does not react to it
// before it has a slot.
void DominoController::Awake() {
  rigidbody = GetComponent<Rigidbody>();
  playerStackObject = GetComponent<PlayerStackObject>();
  areaTrigger = GetComponent<AreaTrigger>();
  outlinable = gameObject().GetComponentInChildren<Outline>(true);
  if (areaTrigger) areaTrigger->SetEnabled(false);
  if (playerStackObject) playerStackObject->OnTargetPoint();
}

void DominoController::SetNormalMaterial() {
  if (!dominoAsset) return;
  if (auto* renderer = gameObject().GetComponentInChildren<MeshRenderer>())
    renderer->SetMaterial(dominoAsset->dominoMaterial);
  ShowKindSymbol(gameObject(), *dominoAsset);
}

namespace {

// Away from `from`: a position on the domino's forward side sends it backward.
float AwayFrom(const Transform& domino, Vec3 from, float angle) {
  if (!Approx(from, Vec3::Zero()) && domino.InverseTransformPoint(from).z > 0) return -angle;
  return angle;
}

Routine ResetPosition(Ref<DominoController> domino) {
  // The slide of the lean is undone two fixed steps after the rotation back was ordered.
  co_await NextFixedStep{};
  co_await NextFixedStep{};
  if (domino) domino->transform().SetPosition(domino->defaultPos);
}

Routine ClearFallen(Ref<DominoController> domino, float waits) {
  co_await Seconds{waits};
  if (!domino) co_return;
  // The slot and the effect come before Destroy, since both are reached through the domino.
  if (domino->dominoSlotController) domino->dominoSlotController->ResetSlot();
  if (domino->dominoAsset && domino->dominoAsset->splashEffect)
    domino->world().Instantiate(*domino->dominoAsset->splashEffect, domino->transform().position(),
                                Quat::Identity());
  domino->world().Destroy(domino->gameObject());
}

}  // namespace

// The free function takes a Ref, so the waiting coroutine can find out that the domino has gone; a
// member coroutine would hold a bare this.
Routine DominoController::ResetSlot(float waits) { return ClearFallen(this, waits); }

// The domino must already stand in its place, as its current pose is stored as the one to return
// to after a lean. Its kind must be set too, or SetNormalMaterial changes nothing.
void DominoController::SetSlot(DominoSlotController& slot) {
  rigidbody = GetComponent<Rigidbody>();
  defaultEular = transform().eulerAngles();
  dominoSlotController = &slot;
  defaultPos = transform().position();
  slot.DominoSetted(*this);
  if (slot.dominoChainController) slot.dominoChainController->SetDomino(*this, slot);
  SetNormalMaterial();
  areaTrigger = GetComponent<AreaTrigger>();
  outlinable = gameObject().GetComponentInChildren<Outline>(true);
  // Saved before a lean moves it; KillLean puts this value back.
  if (const BoxCollider* volume = DwellVolume()) dwellCentre_ = volume->center();
  if (!areaTrigger) return;
  areaTrigger->SetEnabled(true);

  areaTrigger->OnEnter.AddListener(this, [](DominoController& self, Collider& other) {
    self.triggeredPlayerPos = other.gameObject().transform().position();
    self.Lean(AwayFrom(self.transform(), self.triggeredPlayerPos, 10));
  });

  areaTrigger->OnTimerDone.AddListener(this, [](DominoController& self) {
    self.world().services().analytics.ProgressionEvent(ProgressionStatus::Complete,
                                                       "PlayerDroppedDomino");
    self.KillLean();
    if (self.rigidbody) self.rigidbody->MoveRotation(Euler(self.defaultEular));
    self.StartCoroutine(ResetPosition(&self));
    self.DropDomino(self.triggeredPlayerPos, self.dropSpeed);
  });

  areaTrigger->OnExit.AddListener(this, [](DominoController& self, Collider&) {
    // Standing the domino back up would work against the fall.
    if (self.dropping) return;
    self.KillLean();
    if (self.rigidbody) self.rigidbody->MoveRotation(Euler(self.defaultEular));
    self.StartCoroutine(ResetPosition(&self));
  });
}

// The first trigger collider decides: if it is not a box the answer is null, even with a box
// trigger after it.
BoxCollider* DominoController::DwellVolume() {
  for (Collider* collider : gameObject().GetComponents<Collider>())
    if (collider->isTrigger()) return dynamic_cast<BoxCollider*>(collider);
  return nullptr;
}

// The domino leans 10 degrees and slides 0.08, both away from the character; its dwell volume
// keeps its place on the slot meanwhile. Were it to lean and slide away with the domino, a
// character at the edge of the volume would be left outside it, the domino would stand back
// into the character, lean again, and so on without ever falling.
void DominoController::Lean(float degrees) {
  const Quat upright = rigidbody ? rigidbody->rotation() : transform().rotation();
  const Quat leaned = Euler(ToEuler(upright) + Vec3{degrees, 0, 0});
  const Vec3 start = transform().position();
  const Vec3 slide = transform().forward() * (degrees >= 0 ? 0.08f : -0.08f);
  const Vec3 size = transform().lossyScale();
  const Vec3 dwellAt = start + upright * Scale(dwellCentre_, size);
  Ref<DominoController> self(this);
  Ref<BoxCollider> dwell(DwellVolume());
  t[0] = world().Get<Tweens>()->To(
      self, [] { return 0.0f; },
      [=](float lean) {
        const Quat turned = self->rigidbody ? Slerp(upright, leaned, lean) : upright;
        if (self->rigidbody) self->rigidbody->MoveRotation(turned);
        const Vec3 at = start + slide * lean;
        self->transform().SetPosition(at);
        // Turns the fixed world centre dwellAt back into a local one for the pose of this moment.
        // With no turn, a scale of 2, a centre of (0, 1, 0) and a slide of 0.04 along z, the
        // offset (0, 2, -0.04) gives a local centre of (0, 1, -0.02). No axis of the scale may be
        // 0.
        if (dwell)
          dwell->SetCenter(
              Scale(Inverse(turned) * (dwellAt - at), {1 / size.x, 1 / size.y, 1 / size.z}));
      },
      1.0f, 0.66f);
}

void DominoController::KillLean() {
  // The tweens stop first, or a later step would move the centre again.
  for (TweenHandle& tween : t)
    if (tween.IsPlaying()) tween.Kill();
  if (BoxCollider* volume = DwellVolume()) volume->SetCenter(dwellCentre_);
}

// speed is the length of the fall in seconds, so a larger value falls more slowly. The flags are
// set first: isBroken keeps a later collision from dropping the domino again, and dropping lets it
// knock over the next one.
void DominoController::DropDomino(Vec3 playerPos, float speed) {
  dropSpeed = speed;
  isBroken = true;
  dropping = true;
  // Only the first trigger collider is switched off; solid ones stay on to hit the next domino.
  for (Collider* collider : gameObject().GetComponents<Collider>()) {
    if (collider->isTrigger()) {
      collider->SetEnabled(false);
      break;
    }
  }
  if (outlinable) outlinable->SetEnabled(false);
  // With the listeners gone, the trigger can neither lean the domino nor drop it a second time.
  if (areaTrigger) {
    areaTrigger->OnEnter.RemoveAllListeners();
    areaTrigger->OnTimerDone.RemoveAllListeners();
    areaTrigger->OnExit.RemoveAllListeners();
    areaTrigger->SetDefault();
  }
  if (dominoAsset) {
    if (auto* renderer = gameObject().GetComponentInChildren<MeshRenderer>())
      renderer->SetMaterial(dominoAsset->brokenMaterial);
  }
  if (dropFeedbacks) dropFeedbacks->PlayFeedbacksAt(transform().position());
  if (rigidbody) {
    rigidbody->SetConstraints(Rigidbody::FreezeRotationY | Rigidbody::FreezeRotationZ);
    rigidbody->SetKinematic(true);
    // A hit from the front gives -70 degrees about x, one from behind 70, so the domino falls away
    // from what set it off.
    const float fall = AwayFrom(transform(), playerPos, 70);
    Ref<DominoController> self(this);
    RotateBody(*world().Get<Tweens>(), *rigidbody,
               ToEuler(rigidbody->rotation()) + Vec3{fall, 0, 0}, dropSpeed)
        .OnComplete([self] {
          if (self) self->dropping = false;
        });
  }

  // Each fall is worth one: shown as a point during a playing session with a usable popup,
  // otherwise added as hard currency where there is a game controller.
  const auto* session = Quillfen::Core::LevelSession::instance;
  using Quillfen::Core::OnePointController;
  if (session && session->PlayerPlaying() && popUp && popUp->GetComponent<OnePointController>()) {
    world()
        .Instantiate(*popUp, &gameObject())
        .GetComponent<OnePointController>()
        ->ShowPoint(transform().position(), 1);
  } else if (Quillfen::Core::GameController::instance) {
    Quillfen::Core::GameController::instance->AddHardCurrency(1);
  }
  auto* chain = gameObject().GetComponentInParent<DominoChainController>(true);
  if (chain) {
    // The chain is told before the level, so its count already includes this domino when
    // completion is checked.
    chain->DominoFalls(*this);
    chain->DominoDropped();
  }
  // The chain knows its level monitor; a domino outside every chain searches for it.
  Quillfen::Core::LevelMonitor* level = chain ? chain->levelController.get() : nullptr;
  if (!level) level = world().FindObjectOfType<Quillfen::Core::LevelMonitor>();
  if (level) level->CheckDominosCompleted();
}

// Only an unbroken, locked domino can be knocked over, and only by an object on the Domino layer.
// A hitter that is itself a domino must be falling and not stacked, so standing neighbours that
// touch do not set each other off.
void DominoController::OnCollisionEnter(const Collision& collision) {
  if (isBroken || !playerStackObject || !playerStackObject->locked) return;
  GameObject* other = collision.gameObject;
  if (!other || other->layer() != world().settings().NameToLayer("Domino")) return;
  float speed = dropSpeed;
  if (auto* hitter = other->GetComponent<DominoController>()) {
    if (!hitter->dropping || (hitter->playerStackObject && hitter->playerStackObject->isStacked))
      return;
    hitter->droppedOneDomino = true;
    // The hitter's fall time is taken over, so a row started at 0.4 seconds falls at 0.4
    // throughout. A hitter without a controller leaves the domino its own.
    speed = hitter->dropSpeed;
  }
  DropDomino(other->transform().position(), speed);
}
