#pragma once

#include <memory>
#include <vector>

#include "platform/content/reflect.h"
#include "platform/math/quat.h"
#include "platform/math/vec.h"
#include "platform/scene/game_object.h"
#include "platform/signal/signal.h"

namespace Platform {
class SpriteShape;
struct SplinePoint;
}  // namespace Platform
namespace Quillfen::Core {
class LevelMonitor;
}
class DominoAsset;
class DominoController;
class DominoSlotController;

// Evaluates a chain's planar spline laid onto the ground plane.
struct SplineEx {
  static Platform::Vec3 GetPointPos(const Platform::SpriteShape& spline, float progress);
};

// A place of a chain's spline slot: its offset from the chain's position, and the way it
// faces, back toward the place before it.
struct SplinePlace {
  Platform::Vec3 offset;
  Platform::Quat rotation;
};
// The places `step` apart along the curve, as chords; the first distance is measured from the
// chain's own origin. The one account of where a chain's slots stand, for the game and for
// the tools that write levels.
std::vector<SplinePlace> SampleSplinePlaces(const Platform::SpriteShape& spline, float step);

// One chain of slots in a level: places sampled along its spline a fixed
// chord apart, and the places of dominoes put in by hand. In play every place
// becomes an empty slot; the chain keeps the dominoes set into it, counts the
// fallen ones and clears them on request. While the game is not playing it
// lays itself out again, with dominoes, whenever its inputs change.
class DominoChainController : public Platform::Reflect<DominoChainController> {
 public:
  static constexpr const char* kTypeName = "DominoChainController";
  static void Describe(Platform::Fields<DominoChainController>& f);

  float step = 0.1f;
  bool useFixedEuler = false;
  bool useSpline = true;
  Platform::Vec3 fixedEuler;
  Platform::Ref<DominoAsset> dominoAsset;
  Platform::Ref<Platform::GameObject> dominoSample;
  Platform::Ref<Platform::GameObject> squareSample;
  std::vector<Platform::Ref<DominoController>> dominos;
  std::vector<Platform::Ref<Platform::GameObject>> squares;
  int settedAndDroppedDominoCount = 0;
  Platform::Ref<Platform::SpriteShape> bezierSpline;
  bool showAllDominos = false;
  bool editMode = false;
  float lastStep = 0;
  std::vector<Platform::Vec3> lastPoints;
  std::vector<Platform::Vec3> rightTangents;
  std::vector<Platform::Vec3> leftTangents;
  Platform::Vec3 transformLastPos;
  bool currentUseFixedEuler = false;
  Platform::Vec3 currentFixedEuler;
  bool currentUseSpline = false;
  bool lastEditMode = false;
  Platform::Signal<int> OnDominoSetted;
  Platform::Signal<> OnDropDomino;
  // The level monitor that watches this chain, set when it finds the chain.
  Platform::Ref<Quillfen::Core::LevelMonitor> levelController;

  int dominoCount() const { return static_cast<int>(dominos.size()); }
  int slotCount() const { return static_cast<int>(squares.size()); }
  // Slots holding a domino or with one on its way into them.
  int claimedSlotCount() const { return claimed_; }
  // The empty slots, in no particular order.
  const std::vector<Platform::Ref<DominoSlotController>>& openSlots() const { return open_; }
  // The slots the spline will give when the chain lays itself out.
  int PlannedSplineSlots(const Platform::SpriteShape& spline) const;
  // Where every slot will stand once the chain lays itself out in play: its spline's places,
  // then its hand-placed dominoes'. Known before the chain wakes, for the level's checks.
  std::vector<Platform::Vec3> PlannedSlotPositions() const;
  bool anyDroppingDomino() const;
  // Falling, or fallen and not yet cleared away.
  bool anyBrokenDomino() const;

  void SetSquares();
  void SetDominos();
  void SetDomino(DominoController& dominoController, DominoSlotController& dominoSlotController);
  void DominoDropped();
  // Told by a domino of this chain as it starts to fall, so that the two
  // questions above look at the few that fell since, not at every domino.
  void DominoFalls(DominoController& domino);
  float ResetDomino(float starts);

  // Each slot of the chain enlists itself as it wakes and tells the chain when it fills or
  // opens, so the counts and the open slots cost the same to ask for at any length.
  void EnlistSlot(DominoSlotController& slot);
  void DelistSlot(DominoSlotController& slot);
  void SlotChanged(DominoSlotController& slot);

  void Start() override;
  void Update() override;

  // SampleSplinePlaces for this chain's step, sampled again only when the curve or the
  // step has changed since the last time: the level's check and the layout at the start
  // ask for the same places.
  const std::vector<SplinePlace>& SplinePlaces(const Platform::SpriteShape& spline) const;

 private:
  struct Layout;
  bool BeginLayout(Layout& layout);
  DominoSlotController& MakeSlot(Platform::Vec3 position, Platform::Quat rotation,
                                 Platform::Quat dominoRotation, Platform::GameObject& parent);
  bool LayoutChanged();

  // Of the dominoes in `dominos`: those that may still be falling, and those
  // that have fallen; entries that are done or gone are dropped when asked.
  mutable std::vector<Platform::Ref<DominoController>> falling_;
  mutable std::vector<Platform::Ref<DominoController>> broken_;

  void Open(DominoSlotController& slot);
  void Close(DominoSlotController& slot);
  std::vector<Platform::Ref<DominoSlotController>> open_;
  int claimed_ = 0;

  struct Sampled;
  mutable std::shared_ptr<const Sampled> sampled_;
};
