/*
 * Turns a chain's curve and hand-placed dominoes into slots and keeps count of them. Curve samples
 * become places, BeginLayout clears the old layout, and SetSquares or SetDominos builds the new
 * one through MakeSlot. Slots then report filling and opening, which keeps open_ and claimed_
 * right, while dominoes report being set and falling, which feeds dominos, falling_ and broken_.
 * ResetDomino takes the fallen ones out and starts their clearing. Outside play, Update compares
 * the inputs with those SetDominos saved and lays out again on a difference.
 */
#include "domino/domino_chain_controller.h"

#include <algorithm>
#include <cmath>

#include "core/player_stack_object.h"
#include "domino/domino_asset.h"
#include "domino/domino_controller.h"
#include "domino/domino_slot_controller.h"
#include "platform/content/fields.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/sprite_shape.h"
#include "platform/scene/world.h"

using namespace Platform;

namespace {

// The four points of the curve's piece that ends at point k, flat on the plane the curve is
// drawn in.
struct Piece {
  Vec3 c0, c1, c2, c3;
};

// Tangents are offsets from their point, hence the sums. Point 0 has no point before it, so k = 0
// gives a piece from point 0 to itself.
Piece PieceAt(const SpriteShape& spline, int k) {
  const int j = std::max(k - 1, 0);
  auto flat = [](Vec3 v) { return Vec3{v.x, v.y, 0}; };
  const Vec3 c0 = flat(spline.GetPosition(j));
  const Vec3 c3 = flat(spline.GetPosition(k));
  return {c0, c0 + flat(spline.GetRightTangent(j)), c3 + flat(spline.GetLeftTangent(k)), c3};
}

// Where a progress along a curve of n > 0 points falls: the piece ending at point k, t along it.
struct Spot {
  int k;
  float t;
};

// With n = 4, a progress of 0.5 gives s = 1.5, so k = 2 and t = 0.5: the middle of the piece from
// point 1 to point 2. A progress just above 1, which the last sampling step can give, has k held
// at 3 and t set to 1, the end of the curve.
Spot SpotAt(int n, float progress) {
  const float s = static_cast<float>(n - 1) * progress;
  const int k = std::clamp(static_cast<int>(std::ceil(s)), 0, n - 1);
  // fmod(s, 1), without its library call for the s of a sampling, which are never below zero;
  // the difference is exact, so the result is the same to the bit.
  float t = s >= 1 ? s - std::trunc(s) : s >= 0 ? s : std::fmod(s, 1.0f);
  // At a whole s the segment ending at point k has reached its end; without
  // this the curve would jump back to the segment's start for that one sample.
  if ((k == n - 1 && progress >= 1) || (t == 0 && s > 0)) t = 1;
  return {k, t};
}

// Cubic Bezier weights, which sum to 1. The curve's y becomes z, so (2, 3) on the drawing plane
// lands at (2, 0, 3).
Vec3 PointOn(const Piece& c, float t) {
  const float u = 1 - t;
  const Vec3 b =
      c.c0 * (u * u * u) + c.c1 * (3 * u * u * t) + c.c2 * (3 * u * t * t) + c.c3 * (t * t * t);
  return {b.x, 0, b.y};
}

}  // namespace

Vec3 SplineEx::GetPointPos(const SpriteShape& spline, float progress) {
  const int n = spline.pointCount();
  if (n == 0) return Vec3::Zero();
  const Spot spot = SpotAt(n, progress);
  return PointOn(PieceAt(spline, spot.k), spot.t);
}

void DominoChainController::Describe(Fields<DominoChainController>& f) {
  // Shorter steps would lay a slot at every sample of the curve.
  f.field("step", &DominoChainController::step, Range::AtLeast(0.05))
      .field("useFixedEuler", &DominoChainController::useFixedEuler)
      .field("useSpline", &DominoChainController::useSpline)
      .field("fixedEuler", &DominoChainController::fixedEuler)
      .field("dominoAsset", &DominoChainController::dominoAsset)
      .field("dominoSample", &DominoChainController::dominoSample, Needs<DominoController>())
      .field("squareSample", &DominoChainController::squareSample, Needs<DominoSlotController>())
      .field("dominos", &DominoChainController::dominos)
      .field("squares", &DominoChainController::squares)
      .field("settedAndDroppedDominoCount", &DominoChainController::settedAndDroppedDominoCount)
      .field("showAllDominos", &DominoChainController::showAllDominos)
      .field("editMode", &DominoChainController::editMode)
      .field("lastStep", &DominoChainController::lastStep)
      .field("lastPoints", &DominoChainController::lastPoints)
      .field("rightTangents", &DominoChainController::rightTangents)
      .field("leftTangents", &DominoChainController::leftTangents)
      .field("transformLastPos", &DominoChainController::transformLastPos)
      .field("currentUseFixedEuler", &DominoChainController::currentUseFixedEuler)
      .field("currentFixedEuler", &DominoChainController::currentFixedEuler)
      .field("currentUseSpline", &DominoChainController::currentUseSpline)
      .field("lastEditMode", &DominoChainController::lastEditMode)
      .field("OnDominoSetted", &DominoChainController::OnDominoSetted)
      .field("OnDropDomino", &DominoChainController::OnDropDomino)
      .method("SetDominos", &DominoChainController::SetDominos);
}

// A slot counts in one chain at a time: it leaves its earlier chain first, and enlisting twice in
// the same chain does not count it twice.
void DominoChainController::EnlistSlot(DominoSlotController& slot) {
  if (slot.enlistedIn_) slot.enlistedIn_->DelistSlot(slot);
  slot.enlistedIn_ = this;
  if (slot.isFull) {
    ++claimed_;
  } else {
    Open(slot);
  }
}

// isFull must still be what the chain was last told, since it decides whether claimed_ or open_
// gives the slot up.
void DominoChainController::DelistSlot(DominoSlotController& slot) {
  if (slot.enlistedIn_ != this) return;
  if (slot.isFull) {
    --claimed_;
  } else {
    Close(slot);
  }
  slot.enlistedIn_ = nullptr;
}

// To be called after isFull has flipped, once for each flip; a second call for the same state
// would move claimed_ again.
void DominoChainController::SlotChanged(DominoSlotController& slot) {
  if (slot.isFull) {
    Close(slot);
    ++claimed_;
  } else {
    --claimed_;
    Open(slot);
  }
}

void DominoChainController::Open(DominoSlotController& slot) {
  slot.openAt_ = static_cast<int>(open_.size());
  open_.push_back(&slot);
}

// Removes in constant time by moving the last entry into the gap: closing A in [A, B, C] leaves
// [C, B], with C's openAt_ now 0. openAt_ is -1 while a slot is not in the list, so a second Close
// does nothing. The -1 is written last, because a slot that is itself the last entry is also the
// moved one.
void DominoChainController::Close(DominoSlotController& slot) {
  if (slot.openAt_ < 0) return;
  const size_t at = static_cast<size_t>(slot.openAt_);
  open_[at] = open_.back();
  if (DominoSlotController* moved = open_[at].get()) moved->openAt_ = slot.openAt_;
  open_.pop_back();
  slot.openAt_ = -1;
}

// Asking also prunes: entries that are gone or no longer dropping leave the list, which is mutable
// for this reason.
bool DominoChainController::anyDroppingDomino() const {
  falling_.erase(std::remove_if(falling_.begin(), falling_.end(),
                                [](const Ref<DominoController>& d) { return !d || !d->dropping; }),
                 falling_.end());
  return !falling_.empty();
}

bool DominoChainController::anyBrokenDomino() const {
  broken_.erase(std::remove_if(broken_.begin(), broken_.end(),
                               [](const Ref<DominoController>& d) { return !d; }),
                broken_.end());
  return !broken_.empty();
}

void DominoChainController::DominoFalls(DominoController& domino) {
  falling_.push_back(&domino);
  broken_.push_back(&domino);
}

// Walks the curve in progress steps of 0.001 and puts a place at the first sample at least `step`
// from the last place in a straight line, so gaps can run slightly over `step`. With a step of
// 0.5, samples 0.49 and 0.51 away give a place at 0.51. A remainder shorter than a step at the end
// gets none.
std::vector<SplinePlace> SampleSplinePlaces(const SpriteShape& spline, float step) {
  std::vector<SplinePlace> places;
  // The pieces once, not at each of the thousand samples: the same points as GetPointPos's.
  const int n = spline.pointCount();
  std::vector<Piece> pieces;
  pieces.reserve(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) pieces.push_back(PieceAt(spline, k));
  auto pointAt = [&](float progress) {
    if (n == 0) return Vec3::Zero();
    const Spot spot = SpotAt(n, progress);
    return PointOn(pieces[static_cast<size_t>(spot.k)], spot.t);
  };
  Vec3 last = Vec3::Zero();
  float q = 0;
  float p = 0;
  while (p < 1) {
    p += 0.001f;
    const Vec3 x = pointAt(p);
    if (Distance(last, x) >= step) {
      // q is the progress of the place before. It is 0 for the first place, which therefore faces
      // the curve's first point although its distance was measured from the origin.
      places.push_back({x, LookRotation(pointAt(q) - x, Vec3::Up())});
      last = x;
      q = p;
    }
  }
  return places;
}

namespace {

struct Place {
  Vec3 position;
  Quat rotation;
};

// Only the chain's position is added; its rotation and scale do not turn or stretch the curve.
std::vector<Place> SamplePlaces(const DominoChainController& chain, const SpriteShape& spline) {
  std::vector<Place> places;
  const Vec3 origin = chain.transform().position();
  const Quat fixed = Euler(chain.fixedEuler);
  for (const SplinePlace& place : chain.SplinePlaces(spline))
    places.push_back({origin + place.offset, chain.useFixedEuler ? fixed : place.rotation});
  return places;
}

}  // namespace

struct DominoChainController::Sampled {
  float step;
  std::vector<SplinePoint> points;
  std::vector<SplinePlace> places;
};

const std::vector<SplinePlace>& DominoChainController::SplinePlaces(
    const SpriteShape& spline) const {
  auto same = [](const SplinePoint& a, const SplinePoint& b) {
    return a.position == b.position && a.leftTangent == b.leftTangent &&
           a.rightTangent == b.rightTangent;
  };
  // This form of std::equal compares lengths too, so an added or removed point counts as a change.
  // The returned reference holds until a change brings a new sampling.
  if (!sampled_ || sampled_->step != step ||
      !std::equal(spline.points.begin(), spline.points.end(), sampled_->points.begin(),
                  sampled_->points.end(), same))
    sampled_ = std::make_shared<const Sampled>(
        Sampled{step, spline.points, SampleSplinePlaces(spline, step)});
  return sampled_->places;
}

int DominoChainController::PlannedSplineSlots(const SpriteShape& spline) const {
  return static_cast<int>(SamplePlaces(*this, spline).size());
}

// Creates nothing, so it can be asked before a layout. Child 1 holds the hand-placed dominoes and
// is skipped while inactive.
std::vector<Vec3> DominoChainController::PlannedSlotPositions() const {
  std::vector<Vec3> positions;
  const GameObject& root = gameObject();
  if (useSpline)
    if (const SpriteShape* spline = root.GetComponentInChildren<SpriteShape>(true))
      for (const Place& place : SamplePlaces(*this, *spline)) positions.push_back(place.position);
  if (root.childCount() > 1 && root.GetChild(1)->activeSelf())
    for (const GameObject* hand : root.GetChild(1)->children())
      positions.push_back(hand->transform().position());
  return positions;
}

struct DominoChainController::Layout {
  GameObject* handPlaced = nullptr;
  GameObject* generated = nullptr;
};

// Common start of SetSquares and SetDominos: checks the parts, removes the generated objects and
// empties the lists. On false the caller must stop, as the layout's pointers are still null.
bool DominoChainController::BeginLayout(Layout& layout) {
  bezierSpline = gameObject().GetComponentInChildren<SpriteShape>(true);
  settedAndDroppedDominoCount = 0;
  GameObject& root = gameObject();
  if (root.childCount() < 3 || !bezierSpline || !squareSample || !dominoAsset) {
    world().log().Error("The chain " + root.name() +
                        " needs a spline, a slot template, a domino kind and three children "
                        "(any, hand-placed dominoes, generated slots); it is left empty");
    dominos.clear();
    squares.clear();
    falling_.clear();
    broken_.clear();
    return false;
  }
  // The line the chain is drawn along shows its kind as its slots do.
  if (auto* line = root.GetComponentInChildren<SpriteShapeRenderer>(true))
    line->color = dominoAsset->slotColor;
  layout.handPlaced = root.GetChild(1);
  layout.generated = root.GetChild(2);
  // The loop ends when the child count reaches 0, so each child must leave its parent at once; a
  // deferred Destroy would keep it running.
  while (layout.generated->childCount() > 0)
    world().DestroyImmediate(*layout.generated->GetChild(0));
  dominos.clear();
  squares.clear();
  falling_.clear();
  broken_.clear();
  return true;
}

// The slot's rotation and the domino's are separate: a slot can lie unrotated while dominoRotation
// keeps the way its domino is to stand.
DominoSlotController& DominoChainController::MakeSlot(Vec3 position, Quat rotation,
                                                      Quat dominoRotation, GameObject& parent) {
  GameObject& slotObject = world().Instantiate(*squareSample, position, rotation, &parent);
  if (auto* marker = slotObject.GetComponentInChildren<SpriteRenderer>(true))
    marker->color = dominoAsset->slotColor;
  ShowKindSymbol(slotObject, *dominoAsset);
  DominoSlotController* slot = slotObject.GetComponent<DominoSlotController>();
  slot->dominoAsset = dominoAsset;
  slot->dominoRotation = dominoRotation;
  squares.push_back(&slotObject);
  return *slot;
}

// Lays out empty slots. In play a hand-placed domino is replaced by a slot that takes over its
// position, rotation and isTrigger; outside play it stays as it is.
void DominoChainController::SetSquares() {
  Layout layout;
  if (!BeginLayout(layout)) return;
  if (useSpline) {
    for (const Place& place : SamplePlaces(*this, *bezierSpline))
      MakeSlot(place.position, place.rotation, place.rotation, *layout.generated);
  }
  if (world().isPlaying() && layout.handPlaced->activeInHierarchy()) {
    // Counted before the loop, because MakeSlot adds each slot to this same parent; a count read
    // afresh would make slots out of the new slots.
    const int n = layout.handPlaced->childCount();
    for (int i = 0; i < n; ++i) {
      GameObject& hand = *layout.handPlaced->GetChild(i);
      DominoSlotController& slot = MakeSlot(hand.transform().position(), Quat::Identity(),
                                            hand.transform().rotation(), *layout.handPlaced);
      if (auto* domino = hand.GetComponent<DominoController>()) slot.isTrigger = domino->isTrigger;
      // Deferred, so the remaining hand-placed dominoes keep their indices.
      world().Destroy(hand);
    }
  }
}

// Lays out slots with dominoes in them. Unlike SetSquares, it keeps the hand-placed objects and
// seats each domino among them in its new slot.
void DominoChainController::SetDominos() {
  Layout layout;
  if (!BeginLayout(layout)) return;
  if (useSpline && dominoSample) {
    for (const Place& place : SamplePlaces(*this, *bezierSpline)) {
      DominoSlotController& slot =
          MakeSlot(place.position, Quat::Identity(), place.rotation, *layout.generated);
      GameObject& copy =
          world().Instantiate(*dominoSample, place.position, place.rotation, layout.generated);
      DominoController* domino = copy.GetComponent<DominoController>();
      domino->dominoAsset = dominoAsset;
      slot.Seat(copy);
    }
  }
  if (world().isPlaying() && layout.handPlaced->activeInHierarchy()) {
    const int n = layout.handPlaced->childCount();
    for (int i = 0; i < n; ++i) {
      GameObject& hand = *layout.handPlaced->GetChild(i);
      DominoController* domino = hand.GetComponent<DominoController>();
      DominoSlotController& slot = MakeSlot(hand.transform().position(), Quat::Identity(),
                                            hand.transform().rotation(), *layout.handPlaced);
      // An object without a domino controller still gets an empty slot where it stands.
      if (!domino) continue;
      slot.isTrigger = domino->isTrigger;
      domino->dominoAsset = dominoAsset;
      slot.Seat(hand);
    }
  }
  // The inputs of this layout, for LayoutChanged to compare with; without them Update would lay
  // out again on each call.
  lastStep = step;
  lastPoints.clear();
  rightTangents.clear();
  leftTangents.clear();
  for (int i = 0; i < bezierSpline->pointCount(); ++i) {
    lastPoints.push_back(bezierSpline->GetPosition(i));
    rightTangents.push_back(bezierSpline->GetRightTangent(i));
    leftTangents.push_back(bezierSpline->GetLeftTangent(i));
  }
  transformLastPos = transform().position();
  currentUseFixedEuler = useFixedEuler;
  currentFixedEuler = fixedEuler;
  currentUseSpline = useSpline;
  lastEditMode = editMode;
}

// Curve points are compared exactly, the chain's position and fixed angles through Approx. A
// missing spline counts as 0 points. The count is compared before the loop, which uses it to index
// the saved lists.
bool DominoChainController::LayoutChanged() {
  if (step != lastStep) return true;
  if (!Approx(transform().position(), transformLastPos)) return true;
  const SpriteShape* spline = gameObject().GetComponentInChildren<SpriteShape>(true);
  const int n = spline ? spline->pointCount() : 0;
  if (n != static_cast<int>(lastPoints.size())) return true;
  if (editMode != lastEditMode) return true;
  for (int i = 0; i < n; ++i) {
    const size_t k = static_cast<size_t>(i);
    if (spline->GetPosition(i) != lastPoints[k] || spline->GetRightTangent(i) != rightTangents[k] ||
        spline->GetLeftTangent(i) != leftTangents[k])
      return true;
    if (useFixedEuler != currentUseFixedEuler || !Approx(fixedEuler, currentFixedEuler) ||
        useSpline != currentUseSpline)
      return true;
  }
  return false;
}

void DominoChainController::Start() {
  if (world().isPlaying()) {
    if (auto* drawn = gameObject().GetComponentInChildren<SpriteShapeRenderer>(true))
      drawn->SetEnabled(false);
  }
  SetSquares();
}

void DominoChainController::Update() {
  if (!world().isPlaying() && LayoutChanged()) SetDominos();
}

// Appended before the signal, so listeners get a count that includes this domino.
void DominoChainController::SetDomino(DominoController& dominoController, DominoSlotController&) {
  dominos.push_back(&dominoController);
  OnDominoSetted.Invoke(dominoCount());
}

void DominoChainController::DominoDropped() {
  settedAndDroppedDominoCount += 1;
  OnDropDomino.Invoke();
}

// Keeps the standing dominoes and clears the fallen ones 0.1 seconds apart. With starts at 0 and
// three fallen, they wait about 0.1, 0.2 and 0.3 seconds, and 0.3 is returned, so a caller can go
// on from there with another chain.
float DominoChainController::ResetDomino(float starts) {
  std::vector<Ref<DominoController>> fallen;
  std::vector<Ref<DominoController>> standing;
  for (const auto& d : dominos) {
    if (d && d->isBroken) {
      fallen.push_back(d);
    } else {
      standing.push_back(d);
    }
  }
  dominos = standing;
  // Every domino that fell has left the list.
  falling_.clear();
  broken_.clear();
  for (const auto& d : fallen) {
    starts += 0.1f;
    // Runs on the chain, because the domino is destroyed at the end of it.
    StartCoroutine(d->ResetSlot(starts));
    settedAndDroppedDominoCount -= 1;
  }
  if (settedAndDroppedDominoCount < 1) settedAndDroppedDominoCount = 0;
  return starts;
}
