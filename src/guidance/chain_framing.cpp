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
#include "stack/player_stack_controller.h"

namespace Quillfen::Guidance {

using namespace Platform;

void ChainFraming::Describe(Fields<ChainFraming>& f) {
  f.field("maxZoom", &ChainFraming::maxZoom)
      .field("easeRate", &ChainFraming::easeRate)
      .field("margin", &ChainFraming::margin)
      .field("bottom", &ChainFraming::bottom)
      .field("top", &ChainFraming::top)
      .field("zoom", &ChainFraming::zoom)
      .field("virtualCamera", &ChainFraming::virtualCamera);
}

void ChainFraming::Awake() {
  if (!virtualCamera) virtualCamera = GetComponent<VirtualCamera>();
  if (virtualCamera) baseOffset_ = virtualCamera->followOffset;
}

float ChainFraming::ZoomFor(const std::vector<Vec3>& points) const {
  const VirtualCamera* vcam = virtualCamera.get();
  if (!director_) director_ = world().FindObjectOfType<CameraDirector>();
  const CameraDirector* director = director_.get();
  const Camera* camera = director ? director->GetComponent<Camera>() : nullptr;
  if (!vcam || !vcam->follow || !camera || points.empty()) return 1;
  const Input& input = world().input();
  const float aspect = input.screenHeight() > 0 ? static_cast<float>(input.screenWidth()) /
                                                      static_cast<float>(input.screenHeight())
                                                : 1;
  const Vec2 tan = camera->HalfTangents(vcam->fieldOfView, aspect);
  const Quat toView = Inverse(vcam->transform().rotation());
  const Vec3 followed = vcam->follow->transform().position();
  auto fits = [&](float z) {
    const Vec3 eye = followed + baseOffset_ * z;
    for (const Vec3& p : points) {
      for (const Vec3 d :
           {Vec3{margin, 0, 0}, Vec3{-margin, 0, 0}, Vec3{0, 0, margin}, Vec3{0, 0, -margin}}) {
        const Vec3 v = toView * (p + d - eye);
        if (v.z <= 0.1f || std::fabs(v.x) > tan.x * v.z || v.y < bottom * tan.y * v.z ||
            v.y > top * tan.y * v.z)
          return false;
      }
    }
    return true;
  };
  if (fits(1)) return 1;
  if (!fits(maxZoom)) return maxZoom;
  float lo = 1, hi = maxZoom;
  for (int i = 0; i < 20; ++i) {
    const float mid = (lo + hi) / 2;
    (fits(mid) ? hi : lo) = mid;
  }
  return hi;
}

void ChainFraming::Update() {
  VirtualCamera* vcam = virtualCamera.get();
  if (!vcam || !vcam->follow) return;
  float wanted = 1;
  const GameObject& player = *vcam->follow;
  const auto* stack = player.GetComponent<StackModule::PlayerStackController>();
  if (auto* guide = player.GetComponent<FillGuide>(); stack && guide) {
    const auto place = guide->Target(*stack, player.transform().position());
    if (place && place->chain) {
      std::vector<Vec3> points{player.transform().position()};
      for (const auto& square : place->chain->squares)
        if (square) points.push_back(square->transform().position());
      wanted = ZoomFor(points);
      // On one carry to one chain the view only ever draws back: following each step's
      // best fit pumped it in and out as the player ran, which players found dizzying.
      if (place->chain == tripChain_) wanted = std::max(wanted, tripZoom_);
      tripChain_ = place->chain;
      tripZoom_ = wanted;
    }
  }
  if (wanted == 1) tripChain_ = nullptr;
  const float dt = world().time().deltaTime;
  zoom += (wanted - zoom) * std::min(1.0f, easeRate * dt);
  vcam->followOffset = baseOffset_ * zoom;
}

}  // namespace Quillfen::Guidance
