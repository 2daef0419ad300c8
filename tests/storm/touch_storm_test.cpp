// A storm of hostile touches on each level, through the host's touch log as every host
// feeds the game: many fingers going down, moving, lifting and cancelled at random, downs
// repeated for fingers already down, positions far off the screen, at the largest floats and
// no numbers at all. The bot plays through it, so that slots fill, chains fall and upgrades
// are bought while the storm comes and goes (five seconds of it, then ten of a stray touch now
// and then). After every frame the game must still make sense.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/bot/bot.h"
#include "app/touch_log.h"
#include "core/game_controller.h"
#include "core/one_point_controller.h"
#include "core/save_keys.h"
#include "domino/domino_chain_controller.h"
#include "domino/domino_controller.h"
#include "domino/domino_slot_controller.h"
#include "game/game.h"
#include "level/level_selector.h"
#include "platform/save/save_store.h"
#include "platform/scene/world.h"
#include "player/joystick_controller.h"
#include "player/player_controller.h"
#include "upgrade/upgrade_ui_controller.h"

namespace {

using namespace Platform;
using Quillfen::Core::GameController;
using Quillfen::LevelModule::LevelSelector;
using Quillfen::ThirdPersonModule::PlayerController;
namespace Keys = Quillfen::Core::SaveKeys;

constexpr long kFrames = 100000;
// The storm's ten fingers, after the bot's stick and tapping ones. A storm's downs still take the
// stick from the bot, and its taps land on whatever buttons are showing.
constexpr int kFirst = 2, kFingers = 10;
constexpr int kWidth = 1080, kHeight = 1920;
// Five seconds of storm in every fifteen.
constexpr long kSpell = 900, kStorm = 300;
// A character let go of may still be settling for a moment: eased back out of a wall it was
// driven into, nudged by a domino landing against it. A second later it stands still.
constexpr long kSettleFrames = 60;

int LevelCount() {
  int count = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(DOMINOES_SOURCE_DIR "/assets/Scenes/Levels"))
    count += entry.path().extension() == ".json";
  return count;
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Random finger events, skewed the way a hostile host would send them.
class Storm {
 public:
  explicit Storm(unsigned seed) : random_(seed) {}

  // The storm passes: every finger it may have left down is lifted.
  void Pass(Quillfen::App::TouchLog& log) {
    for (int finger = kFirst; finger < kFirst + kFingers; ++finger)
      if (Pick(0, 1))
        log.Release(finger, Position());
      else
        log.Cancel(finger);
  }

  // `wild` in tenths: how many frames in ten get events.
  void Frame(Quillfen::App::TouchLog& log, int wild) {
    const int events = Pick(0, 9) < wild ? Pick(1, 4) : 0;
    for (int i = 0; i < events; ++i) {
      const int finger =
          Pick(0, 9) < 7 ? Pick(kFirst, kFirst + 1) : Pick(kFirst, kFirst + kFingers - 1);
      const int kind = Pick(0, 99);
      if (kind < 25)
        log.Press(finger, Position());
      else if (kind < 80)
        log.Move(finger, Position());
      else if (kind < 93)
        log.Release(finger, Position());
      else
        log.Cancel(finger);
    }
  }

 private:
  int Pick(int least, int most) { return std::uniform_int_distribution<int>(least, most)(random_); }
  float Coordinate(int side) {
    static constexpr float kWild[] = {1e5f,
                                      -1e5f,
                                      1e19f,
                                      -1e19f,
                                      3.4e38f,
                                      -3.4e38f,
                                      std::numeric_limits<float>::max(),
                                      std::numeric_limits<float>::lowest(),
                                      std::numeric_limits<float>::infinity(),
                                      -std::numeric_limits<float>::infinity(),
                                      std::numeric_limits<float>::quiet_NaN(),
                                      std::numeric_limits<float>::denorm_min()};
    const int kind = Pick(0, 99);
    if (kind < 75)
      return std::uniform_real_distribution<float>(0, static_cast<float>(side))(random_);
    if (kind < 85) return std::uniform_real_distribution<float>(-2.0f * side, 3.0f * side)(random_);
    if (kind < 90) return Pick(0, 1) ? 0.0f : static_cast<float>(side);
    return kWild[Pick(0, static_cast<int>(std::size(kWild)) - 1)];
  }
  Vec2 Position() { return {Coordinate(kWidth), Coordinate(kHeight)}; }

  std::mt19937 random_;
};

// What the game must hold after every frame, and what it takes to check it across frames.
class Invariants {
 public:
  explicit Invariants(World& world) : world_(world) {}

  // Empty when everything holds; else what did not.
  std::string Check() {
    std::string broken;
    auto fail = [&](const std::string& what) {
      if (broken.empty()) broken = what;
    };
    const LevelSelector* selector = LevelSelector::instance;
    const GameController* game = GameController::instance;
    if (!selector || !game || !selector->levelLoaded || !selector->playerController) return {};
    if (!started_) start_ = game->HardCurrency(), started_ = true;
    const Scene* level = world_.GetScene(selector->activeLevel);
    if (!level) return {};
    if (level->handle().id != scene_) NewLevel(*level);

    const PlayerController& player = *selector->playerController;
    const Vec3 at = player.transform().position();
    if (!Finite(at)) return "the character's position is not a number";
    if (at.x <= west_ || at.x >= east_ || at.z <= south_ || at.z >= north_)
      fail("the character is beyond the walls");
    idle_ = player.pressed() || lastPlayer_ != &player ? 0 : idle_ + 1;
    if (idle_ > kSettleFrames && Distance(at, last_) > 1e-3f && !Approx(at, player.defaultPos))
      fail("the character moved " + std::to_string(Distance(at, last_)) +
           " with no finger on the stick for " + std::to_string(idle_) + " frames, from (" +
           std::to_string(last_.x) + ", " + std::to_string(last_.z) + ") to (" +
           std::to_string(at.x) + ", " + std::to_string(at.z) + ")" +
           (game->IsRunning() ? "" : " (not running)") +
           (player._playing() ? "" : " (not playing)"));
    if (player.pressed() && !Held(player)) fail("the stick is held with no finger down");
    lastPlayer_ = &player;
    last_ = at;
    if (world_.input().touchCount() > 2 * kFingers) fail("touches pile up");

    const Found found = Gather();
    CountFalls(found, fail);
    CheckChains(found, fail);
    CheckBalance(*game, found, fail);
    return broken;
  }

  long falls() const { return falls_; }
  long spent() const { return spent_; }

 private:
  void NewLevel(const Scene& level) {
    scene_ = level.handle().id;
    for (GameObject* root : level.roots()) {
      if (root->name() != "Walls") continue;
      for (GameObject* wall : root->children()) {
        const Vec3 p = wall->transform().position();
        if (wall->name() == "WallE") east_ = p.x;
        if (wall->name() == "WallW") west_ = p.x;
        if (wall->name() == "WallN") north_ = p.z;
        if (wall->name() == "WallS") south_ = p.z;
      }
    }
    ASSERT_LT(west_, east_) << level.path() << " has no walls to keep the character in";
    ASSERT_LT(south_, north_) << level.path();
    lastPlayer_ = nullptr;
  }

  // The joystick's finger is one the input still has down.
  bool Held(const PlayerController& player) const {
    const auto* stick =
        player.gameObject().GetComponent<Quillfen::JoystickModule::JoystickController>();
    if (!stick || stick->touches.empty()) return false;
    for (const Touch& t : world_.input().touches())
      if (t.fingerId == stick->touches.front().touchId && t.phase != TouchPhase::Ended &&
          t.phase != TouchPhase::Canceled)
        return true;
    return false;
  }

  // What the checks look at, gathered in one walk over the world.
  struct Found {
    std::vector<const DominoController*> dominoes;  // inactive ones too
    std::vector<const DominoChainController*> chains;
    long rising = 0;  // coins on their way to the balance
    const UpgradeUIController* upgrades = nullptr;
  };
  Found Gather() const {
    Found found;
    world_.VisitAll(true, [&](const GameObject& go) {
      // By the reflected type's name: far cheaper than a dynamic_cast for every component.
      for (const Component* c : go.components()) {
        const std::string_view type = c->Type().name;
        if (type == DominoController::kTypeName) {
          found.dominoes.push_back(static_cast<const DominoController*>(c));
        } else if (type == DominoChainController::kTypeName) {
          if (go.activeInHierarchy())
            found.chains.push_back(static_cast<const DominoChainController*>(c));
        } else if (type == Quillfen::Core::OnePointController::kTypeName) {
          found.rising += go.activeInHierarchy();
        } else if (type == UpgradeUIController::kTypeName && !found.upgrades) {
          found.upgrades = static_cast<const UpgradeUIController*>(c);
        }
      }
      return true;
    });
    return found;
  }

  template <class Fail>
  void CountFalls(const Found& found, Fail& fail) {
    std::set<std::pair<uint32_t, uint32_t>> broken;
    for (const DominoController* domino : found.dominoes) {
      if (!Finite(domino->transform().position())) fail("a domino's position is not a number");
      if (!domino->isBroken) continue;
      const std::pair<uint32_t, uint32_t> id{domino->handle().index, domino->handle().generation};
      broken.insert(id);
      falls_ += !broken_.count(id);
    }
    broken_ = std::move(broken);
  }

  template <class Fail>
  void CheckChains(const Found& found, Fail& fail) {
    for (const DominoChainController* chain : found.chains) {
      const std::string name = chain->gameObject().name();
      int full = 0, broken = 0;
      for (const auto& square : chain->squares) {
        const auto* slot = square ? square->GetComponent<DominoSlotController>() : nullptr;
        if (!slot) {
          fail(name + " has a slot that is gone");
          continue;
        }
        full += slot->isFull;
      }
      std::vector<const DominoSlotController*> taken;
      for (const auto& domino : chain->dominos) {
        if (!domino) {
          fail(name + " keeps a domino that is gone");
          continue;
        }
        broken += domino->isBroken;
        const DominoSlotController* slot = domino->dominoSlotController.get();
        if (!slot || !slot->isFull || slot->dominoChainController.get() != chain)
          fail(name + " keeps a domino whose slot is not its own full one");
        if (std::find(taken.begin(), taken.end(), slot) != taken.end())
          fail(name + " has two dominoes in one slot");
        taken.push_back(slot);
      }
      if (chain->dominoCount() > full || full > chain->slotCount())
        fail(name + ": more dominoes than full slots, or more full slots than slots");
      if (chain->settedAndDroppedDominoCount != broken)
        fail(name + ": its count of fallen dominoes is not the fallen ones it keeps");
    }
  }

  // Every fall pays one coin, once its pop-up has risen; upgrades cost their price.
  template <class Fail>
  void CheckBalance(const GameController& game, const Found& found, Fail& fail) {
    const UpgradeUIController* upgrades = found.upgrades;
    auto spend = [&](int& had, const char* key, const std::vector<int64_t>* prices) {
      for (const int now = world_.save().GetInt(key, 0); had < now; ++had)
        if (prices && had >= 0 && had < static_cast<int>(prices->size()))
          spent_ += (*prices)[static_cast<size_t>(had)];
    };
    spend(speedLevel_, Keys::kSpeedLevel, upgrades ? &upgrades->speedUpPrices : nullptr);
    spend(capacityLevel_, Keys::kCapacityLevel, upgrades ? &upgrades->capacityUpPrices : nullptr);
    const long rising = found.rising;
    const long expected = start_ + falls_ - rising - spent_;
    if (game.HardCurrency() != expected)
      fail("the balance is " + std::to_string(game.HardCurrency()) + ", not " +
           std::to_string(expected) + " (falls " + std::to_string(falls_) + ", rising " +
           std::to_string(rising) + ", spent " + std::to_string(spent_) + ")");
  }

  World& world_;
  int scene_ = 0;
  float west_ = 0, east_ = 0, south_ = 0, north_ = 0;
  const PlayerController* lastPlayer_ = nullptr;
  Vec3 last_;
  long idle_ = 0;                                   // frames since the stick was let go
  std::set<std::pair<uint32_t, uint32_t>> broken_;  // the fallen dominoes, as last seen
  long falls_ = 0;
  long spent_ = 0;
  long start_ = 0;
  bool started_ = false;
  int speedLevel_ = 0, capacityLevel_ = 0;
};

class TouchStorm : public ::testing::TestWithParam<int> {};

TEST_P(TouchStorm, AHundredThousandFramesOfHostileTouchesBreakNothing) {
  const int level = GetParam();
  Quillfen::GameOptions options;
  options.assetsDir = DOMINOES_SOURCE_DIR "/assets";
  options.echoLog = false;
  options.screenWidth = kWidth;
  options.screenHeight = kHeight;
  // Later levels are reached with the onboarding behind.
  std::map<std::string, int, std::less<>> saved{{Keys::kLevel, level}};
  if (level > 0) saved[Keys::kOnboardStep] = 5;
  Quillfen::Game game(options, std::make_unique<MemorySaveStore>(std::move(saved)));
  Quillfen::App::TouchLog log(game.world().input());
  Quillfen::App::Bot bot(game.world());
  Storm storm(static_cast<unsigned>(level) + 1);
  Invariants invariants(game.world());

  for (long frame = 0; frame < kFrames; ++frame) {
    log.SetFrame(frame);
    bot.Step(log);
    const long phase = frame % kSpell;
    if (phase < kStorm) storm.Frame(log, 6);
    if (phase == kStorm) storm.Pass(log);
    game.Tick(1.0f / 60.0f);
    const std::string broken = invariants.Check();
    ASSERT_TRUE(broken.empty()) << "frame " << frame << ": " << broken;
  }
  const int reached = game.world().save().GetInt(Keys::kLevel, 0);
  std::printf("level %d: %ld frames, %ld falls, %ld spent, reached level %d\n", level, kFrames,
              invariants.falls(), invariants.spent(), reached);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, TouchStorm, ::testing::Range(0, LevelCount()));

}  // namespace
