/*
 * Checks that saved progress survives bad values, the ends of the integer range and a kill in the
 * middle of a purchase. Two tests boot the game on a chosen save map and compare what the running
 * objects hold, what the store holds and which repairs the log names. The kill test works on a
 * SQLite file instead: a forked child buys an upgrade through a store that kills its own process
 * at a chosen change, and the parent reopens the file to see what lasted. One run without a kill
 * must come first, since it yields the number of changes to try.
 */
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <string>

#include "core/game_controller.h"
#include "core/player_settings.h"
#include "core/save_keys.h"
#include "game/game_fixture.h"
#include "guidance/on_boarding_controller.h"
#include "level/level_selector.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/save/sqlite_save_store.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "player/player_controller.h"
#include "stack/player_stack_controller.h"
#include "support/temp_dir.h"
#include "upgrade/upgrade_ui_controller.h"

using namespace Platform;
using Quillfen::Core::GameController;
using Quillfen::LevelModule::LevelSelector;
using Saved = std::map<std::string, int, std::less<>>;
namespace SaveKeys = Quillfen::Core::SaveKeys;

class SavedProgressTest : public GameFixture {
 protected:
  // The value the running game took from the save under `key`.
  int InGame(const std::string& key) {
    // Each branch asks the object that plays with the value, not the store, so a repair that
    // reached only the file shows as a mismatch. A key not named here falls through to the
    // onboarding step.
    if (key == SaveKeys::kLevel) return LevelSelector::instance->currentLevel;
    if (key == SaveKeys::kHardCurrency) return GameController::instance->HardCurrency();
    if (key == SaveKeys::kSpeedLevel)
      return static_cast<int>(Find<Quillfen::ThirdPersonModule::PlayerController>()->speedLevel);
    if (key == SaveKeys::kCapacityLevel)
      return static_cast<int>(Find<Quillfen::StackModule::PlayerStackController>()->capacityLevel);
    const auto* settings = world().Get<Quillfen::Core::PlayerSettings>();
    if (key == SaveKeys::kSound) return settings->soundOn() ? 1 : 0;
    if (key == SaveKeys::kHaptics) return settings->hapticsOn() ? 1 : 0;
    return Find<OnBoardingController>(true)->step;
  }
  std::vector<std::string> Repairs() {
    // rfind from position 0 can match only at the start of a line, so this is a prefix test.
    std::vector<std::string> lines;
    for (const Log::Line& line : log().Lines())
      if (line.text.rfind("Saved progress: ", 0) == 0) lines.push_back(line.text);
    return lines;
  }
};

// A damaged or edited save: what each key held and what the game plays with.
struct Hostile {
  const char* key;
  int saved;
  // Equal to `saved` for the values at the ends of a range; that equality is what tells the test
  // to expect no repair.
  int used;
};

TEST_F(SavedProgressTest, ValuesOutOfRangeAreRepairedOnceAndTheLevelPlays) {
  const Hostile cases[] = {
      {"level", -1, 0},
      {"level", INT_MIN, 0},
      {"level", INT_MAX, INT_MAX - 1},
      {"hardCurrency", INT_MIN, 0},
      {"hardCurrency", -1, 0},
      {"speedLevel", 1000000, 30},
      {"speedLevel", -3, 0},
      {"capacityLevel", -1, 0},
      {"capacityLevel", INT_MAX, 30},
      {"onboardstep", 99, 5},
      {"onboardstep", -1, 0},
      {"sound", 7, 1},
      {"sound", INT_MIN, 0},
      {"haptics", -1, 0},
      {"haptics", INT_MAX, 1},
      // The ends of each range are kept as they are.
      {"level", 7, 7},
      {"hardCurrency", INT_MAX, INT_MAX},
      {"speedLevel", 30, 30},
      {"capacityLevel", 0, 0},
      {"onboardstep", 0, 0},
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + std::to_string(c.saved));
    Saved saved{{c.key, c.saved}};
    // The other keys are tried with onboarding at 5, the top of its range, so only the key under
    // test can need a repair.
    if (std::string(c.key) != "onboardstep") saved.emplace("onboardstep", 5);
    BootToLevel(saved);
    EXPECT_EQ(InGame(c.key), c.used);
    EXPECT_EQ(save().GetInt(c.key), c.used);
    // Eight level scenes repeat: level 7 plays scene 7, and INT_MAX - 1 = 2147483646 leaves 6.
    const int scene = c.used % 8;
    if (std::string(c.key) == "level") {
      EXPECT_NE(world().FindScene("Scenes/Levels/" + std::to_string(scene)), nullptr);
    }
    if (c.saved == c.used) {
      EXPECT_THAT(Repairs(), ::testing::IsEmpty());
      continue;
    }
    // ElementsAre with a single matcher also demands that there is exactly one repair line.
    EXPECT_THAT(Repairs(),
                ::testing::ElementsAre(::testing::AllOf(
                    ::testing::HasSubstr(std::string(c.key) + " was " + std::to_string(c.saved)),
                    ::testing::EndsWith("it is now " + std::to_string(c.used)))));
    // The repaired value was written back: the next launch finds nothing to repair.
    const auto kept = save().All();
    // The whole store goes into the second boot, not just the repaired key, so a bad value written
    // under another key can show up too.
    BootToLevel(Saved(kept.begin(), kept.end()));
    EXPECT_EQ(InGame(c.key), c.used);
    EXPECT_THAT(Repairs(), ::testing::IsEmpty());
  }
}

TEST_F(SavedProgressTest, TheBalanceAndTheLevelStopAtTheEndsOfTheirRange) {
  const struct {
    int a, b, sum;
  } sums[] = {{INT_MAX, 1, INT_MAX},  {INT_MAX, INT_MAX, INT_MAX}, {INT_MIN, -1, INT_MIN},
              {-5, INT_MIN, INT_MIN}, {INT_MAX, INT_MIN, -1},      {2, 3, 5}};
  // Operands of opposite sign cannot overflow, so INT_MAX + INT_MIN is a plain -1; the sums that
  // would overflow stop at the nearer end.
  for (const auto& s : sums) EXPECT_EQ(SaturatingAdd(s.a, s.b), s.sum) << s.a << " + " << s.b;

  // Adding 5 to INT_MAX - 2 would pass INT_MAX by 3, so the balance has to stop there.
  BootToLevel({{"onboardstep", 5}, {"hardCurrency", INT_MAX - 2}, {"level", SaveKeys::kMaxLevel}});
  GameController::instance->AddHardCurrency(5);
  EXPECT_EQ(GameController::instance->HardCurrency(), INT_MAX);
  EXPECT_EQ(save().GetInt("hardCurrency"), INT_MAX);

  LevelSelector& selector = *LevelSelector::instance;
  // The caption counts from 1, so the highest level is INT_MAX - 1: one more and its caption would
  // not fit an int.
  EXPECT_EQ(world().Find("Canvas/LevelCaption")->GetComponent<Text>()->text, "Level 2147483647");
  selector.LevelCompleted();
  EXPECT_EQ(selector.currentLevel, SaveKeys::kMaxLevel);
  EXPECT_EQ(save().GetInt("level"), SaveKeys::kMaxLevel);
  selector.LoadScene();
  Frames(2);
  EXPECT_NE(world().FindScene("Scenes/Levels/6"), nullptr);
}

// Forwards to the game's file store and kills the process the moment the Nth change has
// been handed to it, as a kill at the worst moment would.
class KillAfter : public SaveStore {
 public:
  // With n = 1 the first change kills. A negative n is already below zero and only counts further
  // down, so that run is never killed.
  KillAfter(std::unique_ptr<SaveStore> inner, int n) : inner_(std::move(inner)), left_(n) {}
  bool HasKey(std::string_view key) const override { return inner_->HasKey(key); }
  int GetInt(std::string_view key, int fallback) const override {
    return inner_->GetInt(key, fallback);
  }
  void SetInt(std::string_view key, int value) override {
    // The change is handed on before the kill. SIGKILL cannot be caught, so no destructor or later
    // commit runs in the dying process.
    inner_->SetInt(key, value);
    ++changes_;
    if (--left_ == 0) raise(SIGKILL);
  }
  std::vector<std::pair<std::string, int>> All() const override { return inner_->All(); }
  // Batches pass through uncounted, so a kill can land between a batch's begin and its commit.
  void BeginBatch() override { inner_->BeginBatch(); }
  void CommitBatch() override { inner_->CommitBatch(); }
  int changes() const { return changes_; }

 private:
  std::unique_ptr<SaveStore> inner_;
  int left_;
  int changes_ = 0;
};

class UpgradeKillTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  std::unique_ptr<SaveStore> Open() { return SqliteSaveStore::Open(dir_ / "save.db", log_); }

  // Boots on the saved file, opens the upgrade panel and presses Buy on the speed row with a
  // finger, the way a player does; returns how many changes reached the store.
  int BuySpeed(int killAfter) {
    auto store = std::make_unique<KillAfter>(Open(), killAfter);
    // Taken before the move: the game owns the store from then on, and the pointer holds only
    // while `game` lives.
    KillAfter* counted = store.get();
    Quillfen::GameOptions options;
    options.assetsDir = DOMINOES_SOURCE_DIR "/assets";
    options.echoLog = false;
    Quillfen::Game game(options, std::move(store));
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) game.Tick(kFrame);
    };
    // 72 frames of 1/60 s are 1.2 s of play before the panel is looked for.
    frames(72);
    game.world().FindObjectOfType<UpgradeUIController>(true)->gameObject().SetActive(true);
    frames(1);
    const Vec2 at = ScreenRectOf(*game.world().Find("Canvas/UpgradePanel/Speed/Buy")).Center();
    game.world().input().Press(0, at);
    frames(1);
    game.world().input().Release(0, at);
    frames(2);
    return counted->changes();
  }

  TempDir dir_{"saved_progress_test"};
  Log log_;
};

// A kill after each change the purchase makes, one run each: the reopened file always
// holds a level that was paid for, never a level without its price.
TEST_F(UpgradeKillTest, AKillAtAnyChangeOfAPurchaseKeepsTheLevelAndItsPriceTogether) {
  const Saved start{{"level", 0}, {"onboardstep", 5}, {"hardCurrency", 10}};
  auto reset = [&] {
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directories(dir_.path());
    auto store = Open();
    for (const auto& [key, value] : start) store->SetInt(key, value);
  };
  reset();
  const int changes = BuySpeed(-1);
  {
    auto bought = Open();
    // Without this proof that the purchase goes through, a run that bought nothing would pass the
    // loop below with level 0 and balance 10.
    ASSERT_EQ(bought->GetInt("speedLevel"), 1);
    ASSERT_EQ(bought->GetInt("hardCurrency"), 0);
  }
  ASSERT_GE(changes, 2);  // the level and the balance

  for (int n = 1; n <= changes; ++n) {
    SCOPED_TRACE("killed after change " + std::to_string(n));
    // The store that reset opens is closed again before the fork, so the child inherits no open
    // database connection.
    reset();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      BuySpeed(n);
      // Reached only if the kill never came. _exit skips the parent's cleanup in the child, and
      // the normal exit then fails the signal check.
      _exit(0);
    }
    int status = 0;
    // The file is reopened only once the child is dead.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    auto reopened = Open();
    const int level = reopened->GetInt("speedLevel");
    const int balance = reopened->GetInt("hardCurrency");
    EXPECT_TRUE((level == 0 && balance == 10) || (level == 1 && balance == 0))
        << "speedLevel " << level << ", hardCurrency " << balance;
  }
}
