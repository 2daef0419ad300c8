#pragma once

#include <vector>

#include "platform/content/reflect.h"
#include "platform/math/vec.h"
#include "platform/scene/ref.h"

namespace Platform {
class CameraDirector;
class GameObject;
class VirtualCamera;
}  // namespace Platform

class DominoChainController;

namespace Quillfen::Guidance {

// Keeps the chain the player is filling in view: while the player carries dominoes to a chain,
// the following camera on this object draws back along its offset, as far as maxZoom times,
// until every slot of that chain and the player fit between the screen's bottom and the HUD,
// and slides sideways to put them in the middle of the view, on whatever shape of screen. It
// eases there and back, so the view never jumps, and on one carry it only draws back.
class ChainFraming : public Platform::Reflect<ChainFraming> {
 public:
  static constexpr const char* kTypeName = "ChainFraming";
  static void Describe(Platform::Fields<ChainFraming>& f);

  float maxZoom = 1.5f;
  float easeRate = 2.5f;  // share of the way to the wanted view covered each second
  float margin = 0.6f;    // metres kept around each slot
  // The screen band the chain must fit in, from -1 (bottom) to 1 (top): above it is the HUD.
  // With `hud` set, the band also ends below that object's rectangle, wherever the screen's
  // shape and its notch put it.
  float bottom = -0.9f;
  float top = 0.7f;
  Platform::Ref<Platform::GameObject> hud;
  float zoom = 1;  // the current one
  float pan = 0;   // the current slide, metres to the view's right

  Platform::Ref<Platform::VirtualCamera> virtualCamera;

  struct Shot {
    float zoom = 1;
    float pan = 0;
  };
  // The least zoom in [least, maxZoom] that shows the player and every slot, slid to centre
  // them across the view; maxZoom when none does, slid as near that as keeps the player in view.
  // With the slots' `outline` the search looks at it alone, which gives the same shot.
  Shot ShotFor(Platform::Vec3 player, const std::vector<Platform::Vec3>& slots, float least = 1,
               const std::vector<Platform::Vec3>* outline = nullptr) const;
  // The corners of the smallest convex outline around slots on one level of ground, with no
  // point on its edges; every slot when they stand at different heights. Whether a view shows
  // all the slots, and how far it may slide, is decided by such corners, since every test on
  // a point is linear in it.
  static std::vector<Platform::Vec3> Outline(const std::vector<Platform::Vec3>& slots);

  void Awake() override;
  void Update() override;

 private:
  float BandTop() const;

  Platform::Vec3 baseOffset_;
  mutable Platform::Ref<Platform::CameraDirector> director_;
  // The chain of the carry under way and the farthest it has drawn back for it.
  const DominoChainController* tripChain_ = nullptr;
  float tripZoom_ = 1;
  // The slots of the chain last framed and their outline: a chain's slots stand where its
  // layout put them, so they are gathered again only for another chain or another count.
  Platform::Ref<const DominoChainController> framedChain_;
  size_t framedCount_ = 0;
  std::vector<Platform::Vec3> framedSlots_, framedOutline_;
};

}  // namespace Quillfen::Guidance
