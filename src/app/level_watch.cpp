#include "app/level_watch.h"

#include <algorithm>

#include "core/game_controller.h"
#include "core/save_keys.h"
#include "domino/domino_controller.h"
#include "level/level_selector.h"
#include "platform/save/save_store.h"
#include "platform/scene/world.h"

namespace Quillfen::App {

using namespace Platform;
using Core::GameController;
using LevelModule::LevelSelector;

void LevelWatch::Observe(double frameSeconds, double tickSeconds) {
  const World& world = world_;
  const LevelSelector* selector = LevelSelector::instance;
  const GameController* game = GameController::instance;
  if (!selector || !game || !selector->levelLoaded) return;
  const Scene* level = world.GetScene(selector->activeLevel);
  if (!level || !level->live()) return;
  const SaveStore& save = world.save();
  const int speed = save.GetInt(Core::SaveKeys::kSpeedLevel, 0);
  const int capacity = save.GetInt(Core::SaveKeys::kCapacityLevel, 0);

  if (selector->activeLevel.id != scene_) {
    scene_ = selector->activeLevel.id;
    playing_ = game->IsRunning();
    current_ = LevelRecord{};
    current_.index = selector->currentLevel;
    balance_ = game->HardCurrency();
    speedLevel_ = speed;
    capacityLevel_ = capacity;
    fallen_.clear();
  }
  if (!playing_) return;

  ++current_.frames;
  current_.wallSeconds += frameSeconds;
  current_.slowestFrameSeconds = std::max(current_.slowestFrameSeconds, tickSeconds);
  for (const DominoController* domino : eyes_.Dominoes()) {
    if (!domino->isBroken) continue;
    if (std::find(fallen_.begin(), fallen_.end(), domino->handle()) == fallen_.end())
      fallen_.push_back(domino->handle());
  }
  current_.toppled = static_cast<int>(fallen_.size());
  // A level bought costs ten times two to the power of the level it was bought at.
  auto spend = [&](int& had, int now) {
    for (; had < now; ++had) {
      current_.spent += 10 << had;
      ++current_.upgrades;
    }
  };
  spend(speedLevel_, speed);
  spend(capacityLevel_, capacity);
  current_.earned = game->HardCurrency() - balance_ + current_.spent;

  if (!game->IsRunning() && selector->levelCompletedUI &&
      selector->levelCompletedUI->activeInHierarchy()) {
    playing_ = false;
    completed_.push_back(current_);
  }
}

}  // namespace Quillfen::App
