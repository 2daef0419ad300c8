/*
 * Follows each level from the outside by comparing the world after a frame with what was noted
 * before. Observe picks up a newly live level scene, takes its starting balance and upgrade
 * levels, then has Count add up falls and spending while the phase goes from Playing to Closing
 * once the completed panel shows. The record stays open after that; Close files it when the next
 * level comes into play or the run ends.
 */
#include "app/level_watch.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/game_controller.h"
#include "core/save_keys.h"
#include "domino/domino_controller.h"
#include "level/level_controller.h"
#include "level/level_selector.h"
#include "platform/save/save_store.h"
#include "platform/scene/world.h"
#include "upgrade/upgrade_ui_controller.h"

namespace Quillfen::App {

using namespace Platform;
using Core::GameController;
using LevelModule::LevelSelector;

void LevelWatch::Observe(double frameSeconds, double tickSeconds, bool switchedOut) {
  const LevelSelector* selector = LevelSelector::instance;
  const GameController* game = GameController::instance;
  const Scene* level =
      selector && game && selector->levelLoaded ? world_.GetScene(selector->activeLevel) : nullptr;
  const bool inPlay = level && level->live();
  if (inPlay && selector->activeLevel.id != scene_) {
    // Files the previous level before its record is overwritten. A level left while still Playing
    // is dropped, since Close files only in the Closing phase.
    Close();
    scene_ = selector->activeLevel.id;
    phase_ = game->IsRunning() ? Phase::Playing : Phase::Waiting;
    current_ = LevelRecord{};
    current_.index = selector->currentLevel;
    balance_ = game->HardCurrency();
    speedLevel_ = SavedLevel(Core::SaveKeys::kSpeedLevel);
    capacityLevel_ = SavedLevel(Core::SaveKeys::kCapacityLevel);
    fallen_.clear();
    monitor_ = world_.FindObjectOfType<LevelController>();
    firstFrame_ = world_.time().frameCount;
  }
  // Needs no live level, so ticks between two levels go to the earlier one. With firstFrame_ 500,
  // frameCount 503 is recorded as frame 4.
  if (scene_ != 0) {
    if (tickSeconds > current_.slowest.seconds)
      current_.slowest = {tickSeconds, world_.time().frameCount - firstFrame_ + 1,
                          world_.lastPhaseSeconds(), world_.lastFrameParts(), switchedOut};
    current_.slowestCommitSeconds =
        std::max(current_.slowestCommitSeconds, world_.lastFrameParts().commit);
  }
  if (!inPlay || phase_ == Phase::Waiting) return;
  if (phase_ == Phase::Playing) {
    ++current_.frames;
    current_.wallSeconds += frameSeconds;
    current_.slowestFrameSeconds = std::max(current_.slowestFrameSeconds, tickSeconds);
  }
  Count();
  if (phase_ == Phase::Playing && !game->IsRunning() && selector->levelCompletedUI &&
      selector->levelCompletedUI->activeInHierarchy()) {
    phase_ = Phase::Closing;
    ++finished_;
  }
}

void LevelWatch::Count() {
  for (const DominoController* domino : eyes_.Dominoes()) {
    // Handles are remembered so that a domino that stays broken over many frames counts once.
    if (domino->isBroken &&
        std::find(fallen_.begin(), fallen_.end(), domino->handle()) == fallen_.end()) {
      fallen_.push_back(domino->handle());
      if (!monitor_ || !monitor_->completeUiActive) ++current_.early;
    }
  }
  current_.toppled = static_cast<int>(fallen_.size());
  // Moves `had` up by reference, so a bought level is charged once: going from 2 to 4 adds
  // PriceAt(2) and PriceAt(3).
  auto spend = [&](int& had, int now) {
    for (; had < now; ++had) {
      current_.spent += UpgradeUIController::PriceAt(had);
      ++current_.upgrades;
    }
  };
  spend(speedLevel_, SavedLevel(Core::SaveKeys::kSpeedLevel));
  spend(capacityLevel_, SavedLevel(Core::SaveKeys::kCapacityLevel));
  // Needs the spending summed first: starting with 100, 30 spent and 150 now give 80 earned.
  if (GameController::instance)
    current_.earned = int64_t{GameController::instance->HardCurrency()} - balance_ + current_.spent;
}

int LevelWatch::SavedLevel(const char* key) const {
  return Core::SaveKeys::InRange(key, world_.save().GetInt(key, 0));
}

bool LevelWatch::Completed(long levels, std::string* error) const {
  // finished_ rises as the panel shows, so a level counts here before Close has filed it.
  if (finished_ >= levels) return true;
  if (playing()) {
    *error = fmt::format(
        "level {} was not completed; stopped after {:.2f} s of it, {} knocked over before the "
        "finale",
        current_.index, static_cast<double>(current_.frames) / 60.0, current_.early);
  } else if (finished_ > 0) {
    *error = fmt::format("{} of {} levels completed; the level after level {} never came into play",
                         finished_, levels, current_.index);
  } else {
    *error = "no level came into play";
  }
  return false;
}

void LevelWatch::Close() {
  if (phase_ != Phase::Closing) return;
  records_.push_back(current_);
  phase_ = Phase::Waiting;
}

}  // namespace Quillfen::App
