#include "guidance/chain_framing.h"

#include <algorithm>
#include <cmath>

#include "domino/domino_chain_controller.h"
#include "guidance/fill_guide.h"
#include "platform/camera/camera.h"
#include "platform/camera/camera_director.h"
#include "platform/camera/virtual_camera.h"
#include "platform/content/fields.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_rect.h"
#include "stack/player_stack_controller.h"

namespace Quillfen::Guidance {

using namespace Platform;

void ChainFraming::Describe(Fields<ChainFraming>& f) {
  f.field("maxZoom", &ChainFraming::maxZoom)
      .field("easeRate", &ChainFraming::easeRate)
      .field("margin", &ChainFraming::margin)
      .field("bottom", &ChainFraming::bottom)
      .field("top", &ChainFraming::top)
      .field("hud", &ChainFraming::hud)
      .field("zoom", &ChainFraming::zoom)
      .field("pan", &ChainFraming::pan)
      .field("virtualCamera", &ChainFraming::virtualCamera);
}

void ChainFraming::Awake() {
  if (!virtualCamera) virtualCamera = GetComponent<VirtualCamera>();
  if (virtualCamera) baseOffset_ = virtualCamera->followOffset;
}

float ChainFraming::BandTop() const {
  const GameObject* shown = hud.get();
  const Input& input = world().input();
  if (!shown || !shown->activeInHierarchy() || input.screenHeight() <= 0) return top;
  const float below = ScreenRectOf(*shown).y / static_cast<float>(input.screenHeight());
  return std::clamp(below * 2 - 1, bottom, top);
}

std::vector<Vec3> ChainFraming::Outline(const std::vector<Vec3>& slots) {
  for (const Vec3& p : slots)
    if (p.y != slots.front().y) return slots;
  std::vector<Vec3> sorted = slots;
  std::sort(sorted.begin(), sorted.end(),
            [](const Vec3& a, const Vec3& b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
  sorted.erase(std::unique(sorted.begin(), sorted.end(),
                           [](const Vec3& a, const Vec3& b) { return a.x == b.x && a.z == b.z; }),
               sorted.end());
  if (sorted.size() < 3) return sorted;
  // Andrew's monotone chain on the ground plane, in doubles so that no corner is lost to
  // rounding; a point on an edge between two corners is left out.
  auto turn = [](const Vec3& o, const Vec3& a, const Vec3& b) {
    return (double(a.x) - o.x) * (double(b.z) - o.z) - (double(a.z) - o.z) * (double(b.x) - o.x);
  };
  std::vector<Vec3> hull(2 * sorted.size());
  size_t k = 0;
  for (size_t i = 0; i < sorted.size(); ++i) {
    while (k >= 2 && turn(hull[k - 2], hull[k - 1], sorted[i]) <= 0) --k;
    hull[k++] = sorted[i];
  }
  for (size_t i = sorted.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && turn(hull[k - 2], hull[k - 1], sorted[i]) <= 0) --k;
    hull[k++] = sorted[i];
  }
  hull.resize(k - 1);
  return hull;
}

ChainFraming::Shot ChainFraming::ShotFor(Vec3 player, const std::vector<Vec3>& slots, float least,
                                         const std::vector<Vec3>* outline) const {
  const VirtualCamera* vcam = virtualCamera.get();
  if (!director_) director_ = world().FindObjectOfType<CameraDirector>();
  const CameraDirector* director = director_.get();
  const Camera* camera = director ? director->GetComponent<Camera>() : nullptr;
  if (!vcam || !vcam->follow || !camera) return {};
  const Input& input = world().input();
  const float aspect = input.screenHeight() > 0 ? static_cast<float>(input.screenWidth()) /
                                                      static_cast<float>(input.screenHeight())
                                                : 1;
  const Vec2 tan = camera->HalfTangents(vcam->fieldOfView, aspect);
  const float bandTop = BandTop();
  const Quat toView = Inverse(vcam->transform().rotation());
  const Vec3 followed = vcam->follow->transform().position();
  // The slides along the view's right that keep points between the sides: sliding moves every
  // point across the view by as much and changes nothing else.
  struct Span {
    float least = -1e30f, most = 1e30f;
    bool empty() const { return least > most; }
    float middle() const { return (least + most) / 2; }
  };
  struct Fit {
    bool vertical = true;  // every point in front and inside the band from bottom to top
    Span all, player;
    bool fits() const { return vertical && !all.empty(); }
    // The whole group in the middle; with too much to show, as near that as the player allows.
    float slide() const {
      const float middle = all.middle();
      return player.empty() ? middle : std::clamp(middle, player.least, player.most);
    }
  };
  auto fit = [&](float z, const std::vector<Vec3>& points) {
    Fit f;
    const Vec3 eye = followed + baseOffset_ * z;
    auto add = [&](Vec3 p, Span& span) {
      for (const Vec3 d :
           {Vec3{margin, 0, 0}, Vec3{-margin, 0, 0}, Vec3{0, 0, margin}, Vec3{0, 0, -margin}}) {
        const Vec3 v = toView * (p + d - eye);
        if (v.z <= 0.1f || v.y < bottom * tan.y * v.z || v.y > bandTop * tan.y * v.z) {
          f.vertical = false;
          continue;
        }
        for (Span* s : {&span, &f.all}) {
          s->least = std::max(s->least, v.x - tan.x * v.z);
          s->most = std::min(s->most, v.x + tan.x * v.z);
        }
      }
    };
    add(player, f.player);
    Span ignored;
    for (const Vec3& p : points) add(p, ignored);
    return f;
  };
  // Where everything fits, the outline's corners give the same answers as every slot. Where
  // it does not, the slide centres the slots that are in view, so it needs them all.
  const std::vector<Vec3>& corners = outline ? *outline : slots;
  least = std::clamp(least, 1.0f, maxZoom);
  if (const Fit near = fit(least, corners); near.fits()) return {least, near.slide()};
  if (!fit(maxZoom, corners).fits()) return {maxZoom, fit(maxZoom, slots).slide()};
  float lo = least, hi = maxZoom;
  for (int i = 0; i < 20; ++i) {
    const float mid = (lo + hi) / 2;
    (fit(mid, corners).fits() ? hi : lo) = mid;
  }
  return {hi, fit(hi, corners).slide()};
}

void ChainFraming::Update() {
  VirtualCamera* vcam = virtualCamera.get();
  if (!vcam || !vcam->follow) return;
  Shot wanted;
  const GameObject& player = *vcam->follow;
  const auto* stack = player.GetComponent<StackModule::PlayerStackController>();
  if (auto* guide = player.GetComponent<FillGuide>(); stack && guide) {
    const auto place = guide->Target(*stack, player.transform().position());
    if (place && place->chain) {
      if (framedChain_.get() != place->chain || place->chain->squares.size() != framedCount_) {
        framedChain_ = place->chain;
        framedCount_ = place->chain->squares.size();
        framedSlots_.clear();
        for (const auto& square : place->chain->squares)
          if (square) framedSlots_.push_back(square->transform().position());
        framedOutline_ = Outline(framedSlots_);
      }
      // On one carry to one chain the view only ever draws back: following each step's
      // best fit pumped it in and out as the player ran, which players found dizzying.
      wanted = ShotFor(player.transform().position(), framedSlots_,
                       place->chain == tripChain_ ? tripZoom_ : 1, &framedOutline_);
      tripChain_ = place->chain;
      tripZoom_ = wanted.zoom;
    }
  }
  if (wanted.zoom == 1) tripChain_ = nullptr;
  const float ease = std::min(1.0f, easeRate * world().time().deltaTime);
  zoom += (wanted.zoom - zoom) * ease;
  pan += (wanted.pan - pan) * ease;
  vcam->followOffset = baseOffset_ * zoom + vcam->transform().rotation() * Vec3{pan, 0, 0};
}

}  // namespace Quillfen::Guidance
