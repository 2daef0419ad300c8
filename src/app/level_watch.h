#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/bot/level_view.h"
#include "platform/scene/object.h"
#include "platform/scene/ref.h"
#include "platform/scene/world.h"

class LevelController;

namespace Quillfen::App {

// One tick of the game and what it was made of.
struct FrameCost {
  double seconds = 0;
  int64_t frame = 0;  // counted from the level's first frame, which is 1
  Platform::World::PhaseSeconds phases{};
  Platform::World::FrameParts parts;
  // The scheduler took the processor away during it: it lasted a time slice or more longer
  // than the game made it.
  bool switchedOut = false;
};

// One level as it was played: from the frame its scene was in play to the frame the
// completed panel showed. Dominoes that fall after that (a field still toppling) and
// their coins count until the next level comes into play.
struct LevelRecord {
  int index = 0;
  long frames = 0;
  double wallSeconds = 0;          // the whole host frame: touches, bot and game
  double slowestFrameSeconds = 0;  // the game's own tick
  int toppled = 0;                 // dominoes that fell, those of picture fields too
  long long earned = 0;            // currency, before what the upgrades cost
  int upgrades = 0;
  long long spent = 0;
  int early = 0;  // of those toppled, the ones that fell before the finale was offered
  // The slowest tick of every frame the record spans, not only the played ones: the level's
  // first frame, and what follows its completed panel until the next level is in play.
  FrameCost slowest;
  double slowestCommitSeconds = 0;  // of the saved progress, over the same frames
};

// Follows the level cycle from outside the game, by looking at the world after each
// frame, whoever plays: the bot, a script or a person.
class LevelWatch {
 public:
  explicit LevelWatch(const Platform::World& world) : world_(world), eyes_(world) {}

  // After each frame, with the wall time the frame took, and the game's tick of it.
  void Observe(double frameSeconds, double tickSeconds, bool switchedOut = false);
  // The run is over: the last completed level's record is final.
  void Close();

  int finished() const { return finished_; }
  // Final records, in order.
  const std::vector<LevelRecord>& records() const { return records_; }
  // The level under way, for a report on one that did not finish.
  const LevelRecord& current() const { return current_; }
  bool playing() const { return phase_ == Phase::Playing; }
  // True when `levels` were completed; else false with what became of the run's levels.
  bool Completed(long levels, std::string* error) const;

 private:
  enum class Phase { Waiting, Playing, Closing };
  void Count();
  // An upgrade level as the game reads it from the save.
  int SavedLevel(const char* key) const;

  const Platform::World& world_;
  Eyes eyes_;
  Phase phase_ = Phase::Waiting;
  int scene_ = 0;
  int64_t firstFrame_ = 0;
  LevelRecord current_;
  int balance_ = 0;
  int speedLevel_ = 0, capacityLevel_ = 0;
  std::vector<Platform::Handle> fallen_;
  Platform::Ref<LevelController> monitor_;
  int finished_ = 0;
  std::vector<LevelRecord> records_;
};

}  // namespace Quillfen::App
