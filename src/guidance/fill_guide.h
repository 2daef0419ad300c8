#pragma once

#include <optional>
#include <vector>

#include "platform/content/reflect.h"
#include "platform/math/vec.h"
#include "platform/scene/ref.h"

namespace Platform {
class SpriteRenderer;
}
class DominoChainController;
class LevelController;
namespace Quillfen::Core {
class AreaArrowController;
}
namespace Quillfen::StackModule {
class PlayerStackController;
class StackAreaController;
}  // namespace Quillfen::StackModule

namespace Quillfen::Guidance {

// Shows the player where the next domino goes. While something is carried, the empty slots
// of the carried kinds pulse and the chain's guide arrows hover over the nearest of them;
// while nothing is, those arrows hover over the nearest production area whose kind still has
// an empty slot. Sits on the player beside its stack.
class FillGuide : public Platform::Reflect<FillGuide> {
 public:
  static constexpr const char* kTypeName = "FillGuide";
  static void Describe(Platform::Fields<FillGuide>& f);

  float pulseScale = 1.4f;   // the marker's size at the top of a pulse
  float pulsePeriod = 0.8f;  // seconds

  Platform::Ref<StackModule::PlayerStackController> stack;

  struct Place {
    Platform::Vec3 position;
    const DominoChainController* chain = nullptr;  // the slot's chain; none for an area
  };
  // Where the player should go next from `from`: the nearest empty slot of a carried kind, or
  // with nothing carried the nearest production area of a kind with an empty slot; none when
  // no slot waits for what the player has or can fetch.
  std::optional<Place> Target(const StackModule::PlayerStackController& stack, Platform::Vec3 from);

  void Awake() override;
  void Update() override;

 private:
  // The level's monitor, with its chains, and the production areas and chain arrows of the
  // loaded scenes: found once a level is there, so that a frame looks only at open slots.
  bool FindLevel();

  Platform::Ref<LevelController> level_;
  std::vector<Platform::Ref<StackModule::StackAreaController>> areas_;
  std::vector<Platform::Ref<Core::AreaArrowController>> arrows_;
  std::vector<Platform::Ref<Platform::SpriteRenderer>> pulsing_;  // markers grown last frame
};

}  // namespace Quillfen::Guidance
