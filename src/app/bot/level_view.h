#pragma once

#include <vector>

#include "app/bot/footprint.h"
#include "platform/scene/object.h"
#include "platform/scene/ref.h"

class DominoAsset;
class DominoChainController;
class DominoCreatorTest;
class DominoController;
class LevelCompleteTrigger;
class OnBoardingController;
class UpgradeUIController;
namespace Platform {
class World;
class BoxCollider;
}  // namespace Platform
namespace Quillfen::Core {
class AreaArrowController;
}
namespace Quillfen::StackModule {
class StackAreaController;
}

namespace Quillfen::App {

// A kind of domino, told apart by identity as the game does.
using Kind = const DominoAsset*;

struct AreaView {
  enum class Use { Production, Upgrade, Trash };
  Use use = Use::Production;
  Footprint volume;  // the trigger volume the character stands in
  Kind kind = nullptr;
  int pile = 0;
};

struct SlotView {
  Platform::Handle id;
  Ground position;
  Footprint volume;  // leaving it sends a carried domino of the slot's kind
  Kind kind = nullptr;
  bool open = false;  // nothing in it and nothing on its way
  int chain = 0;
};

struct DominoView {
  Platform::Handle id;
  Ground position;
  Ground forward;         // it falls this way when pushed from behind
  bool inSlot = false;    // set into a chain, as opposed to standing loose in the field
  bool watching = false;  // a stay in `dwell` pushes it over
  Footprint dwell;
  int chain = -1;
};

struct ButtonView {
  bool shown = false;
  bool interactable = false;
  Platform::Vec2 centre;  // screen pixels from the bottom-left
};

// What a player can tell about the level by looking at the screen, read from the
// world without touching it.
struct LevelView {
  bool playable = false;  // a level is loaded and its game runs
  double time = 0;
  int levelScene = 0;  // tells one loaded level from the next
  int levelIndex = 0;
  bool running = false;
  bool playing = false;
  Ground player;
  float playerRadius = 0.4f;
  std::vector<Kind> carried;  // bottom first
  int capacity = 0;
  int balance = 0;

  std::vector<AreaView> areas;
  std::vector<SlotView> slots;
  std::vector<DominoView> dominoes;  // standing ones
  int falling = 0;                   // dominoes that are still tipping over
  int fallen = 0;                    // fallen ones of the chains, not cleared away yet

  ButtonView topple, next, buySpeed, buyCapacity;
  bool upgradePanel = false;
  bool upgradeHint = false;  // the panel holds the player until a button is pressed
  long long speedPrice = -1, capacityPrice = -1;  // -1: nothing more to buy

  int onboardingStep = -1;  // -1: no onboarding in this level
  int onboardingChain = -1;
  struct Arrow {
    Platform::Handle id;
    bool shown = false;
    float delay = 0;
  };
  std::vector<Arrow> arrows;
};

// Reads the level from the world without touching it. What stays put for a level
// (areas, chains, arrows, panels) is looked up once when its scene comes into play.
class Eyes {
 public:
  explicit Eyes(const Platform::World& world) : world_(world) {}

  LevelView Look();
  // What the character bumps into: walls, standing and fallen dominoes, piles. Not
  // the character itself nor what it carries.
  std::vector<Footprint> Solids() const;
  // Every domino that can fall: those set into the chains and those of picture fields.
  std::vector<DominoController*> Dominoes();

 private:
  // Looks the level's fixtures up again when another level is in play; false when
  // none is.
  bool Refresh();

  const Platform::World& world_;
  int scene_ = 0;
  FootprintCache footprints_;
  struct Area {
    AreaView::Use use;
    Platform::Ref<Platform::BoxCollider> volume;
    Platform::Ref<Quillfen::StackModule::StackAreaController> production;
    Kind kind = nullptr;
  };
  std::vector<Area> areas_;
  std::vector<Platform::Ref<DominoChainController>> chains_;
  std::vector<Platform::Ref<DominoCreatorTest>> fields_;
  std::vector<Platform::Ref<Quillfen::Core::AreaArrowController>> arrows_;
  Platform::Ref<LevelCompleteTrigger> finish_;
  Platform::Ref<UpgradeUIController> panel_;
  Platform::Ref<OnBoardingController> onboarding_;
};

}  // namespace Quillfen::App
