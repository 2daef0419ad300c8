#pragma once

#include <vector>

#include "platform/anim/animator.h"
#include "platform/math/mat4.h"
#include "platform/math/rgba.h"
#include "platform/render/mesh_renderer.h"

namespace Quillfen::Gfx {

// One primitive of the drawn character.
struct FigurePart {
  Platform::MeshKind mesh;
  Platform::Mat4 model;
  Platform::Rgba color;
};

struct FigureLook {
  Platform::Rgba shirt{0.95f, 0.55f, 0.2f, 1};
  Platform::Rgba skin{0.98f, 0.8f, 0.65f, 1};
  Platform::Rgba hair{0.32f, 0.2f, 0.12f, 1};
  Platform::Rgba trousers{0.22f, 0.3f, 0.5f, 1};
  Platform::Rgba shoes{0.15f, 0.15f, 0.18f, 1};
};

// Where the run cycle of one character stands.
struct Gait {
  float phase = 0;   // radians; one stride of each leg per turn
  float stride = 0;  // 0 standing to 1 full run, eased towards the animator's speed
};

// Moves the cycle on by dt seconds at the animator's "speed" parameter.
void AdvanceGait(Gait& gait, float speed, float dt);

// Where the middle joint of a two-bone limb goes so that it reaches from `root` towards
// `target`, bending towards `pole`. A target out of reach is pulled in along the line to it;
// `reached` receives where the limb's end then is.
Platform::Vec3 SolveTwoBone(Platform::Vec3 root, Platform::Vec3 target, float upper, float lower,
                            Platform::Vec3 pole, Platform::Vec3* reached);

// The character for an animator, built from primitives: `root` is the animator object's
// world matrix (feet at its origin, facing its +Z). Legs and arms swing with the gait; a hand
// whose IK goal has weight reaches for it.
std::vector<FigurePart> PoseFigure(const Platform::Mat4& root, const Platform::Animator& animator,
                                   const Gait& gait, const FigureLook& look);

}  // namespace Quillfen::Gfx
