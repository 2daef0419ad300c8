// Cost of the frame in which TOPPLE! is pressed, and of the frames of the chain
// reaction after it, in the real game on the real content with the progress
// saved to a file in a fresh data folder, as a player's game does. The time is
// the TOPPLE frame's; the counters give the slowest frame of the reaction and the
// coins paid in it. The second argument picks the store: 1 the game's (one
// commit a frame), 0 the same file committing each change on its own, 2 memory
// only (what the frame costs without saving), for comparison on the same machine
// at the same moment.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/player_stack_object.h"
#include "domino/domino_chain_controller.h"
#include "domino/domino_controller.h"
#include "domino/domino_slot_controller.h"
#include "domino/seat_domino.h"
#include "game/game.h"
#include "level/level_complete_trigger.h"
#include "level/level_controller.h"
#include "level/level_selector.h"
#include "platform/content/asset_database.h"
#include "platform/log/log.h"
#include "platform/save/sqlite_save_store.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_rect.h"

namespace {

using namespace Platform;
using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "save_bench.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Every open slot takes a domino the way a landing sets one.
void FillEverySlot(Quillfen::Game& game) {
  World& world = game.world();
  GameObject* sample = game.assets().Template("Prefabs/Domino", nullptr);
  for (DominoChainController* chain : world.FindObjectsOfType<DominoChainController>()) {
    for (const auto& square : std::vector<Ref<GameObject>>(chain->squares)) {
      if (square->GetComponent<DominoSlotController>()->isFull) continue;
      Quillfen::SeatDomino(world, *sample, *square);
    }
  }
}

// Every change commits at once: the store without the frame's batch.
class UnbatchedStore : public SaveStore {
 public:
  explicit UnbatchedStore(std::unique_ptr<SaveStore> inner) : inner_(std::move(inner)) {}
  bool HasKey(std::string_view key) const override { return inner_->HasKey(key); }
  int GetInt(std::string_view key, int fallback) const override {
    return inner_->GetInt(key, fallback);
  }
  void SetInt(std::string_view key, int value) override { inner_->SetInt(key, value); }
  std::vector<std::pair<std::string, int>> All() const override { return inner_->All(); }

 private:
  std::unique_ptr<SaveStore> inner_;
};

double Tick(Quillfen::Game& game) {
  const auto start = Clock::now();
  game.Tick(kFrame);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_ToppleFrame(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const int64_t kind = state.range(1);
  double slowestReaction = 0;
  double coins = 0;
  for (auto _ : state) {
    ScratchFolder folder;
    Log storeLog;
    std::unique_ptr<SaveStore> store;
    if (kind == 2)
      store = std::make_unique<MemorySaveStore>();
    else
      store = SqliteSaveStore::Open(folder.path() + "/save.db", storeLog);
    store->SetInt("level", level);
    store->SetInt("onboardstep", 5);
    if (kind == 0) store = std::make_unique<UnbatchedStore>(std::move(store));
    Quillfen::GameOptions options;
    options.assetsDir = DOMINOES_SOURCE_DIR "/assets";
    options.dataDir = folder.path();
    options.echoLog = false;
    Quillfen::Game game(options, std::move(store));
    for (int i = 0; i < 72; ++i) game.Tick(kFrame);
    FillEverySlot(game);
    for (int i = 0; i < 30; ++i) game.Tick(kFrame);

    auto* trigger = game.world().FindObjectOfType<LevelCompleteTrigger>();
    if (!trigger || !trigger->button || !trigger->button->isActiveAndEnabled()) {
      state.SkipWithError("the finale was not offered");
      return;
    }
    const Vec2 at = ScreenRectOf(trigger->button->gameObject()).Center();
    game.world().input().Press(0, at);
    game.Tick(kFrame);
    game.world().input().Release(0, at);
    state.SetIterationTime(Tick(game));

    double slowest = 0;
    auto* selector = Quillfen::LevelModule::LevelSelector::instance;
    for (int i = 0; i < 60 * 60 && selector->currentLevel == level; ++i)
      slowest = std::max(slowest, Tick(game));
    slowestReaction += slowest;
    coins += static_cast<double>(game.save().GetInt("hardCurrency"));
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["reaction_slowest_ms"] = slowestReaction / n * 1e3;
  state.counters["coins"] = coins / n;
}
BENCHMARK(BM_ToppleFrame)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2}})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// One change committed to the file on its own: what each coin cost before a frame's
// changes were committed together, and what a frame with changes costs now.
void BM_OneCommit(benchmark::State& state) {
  ScratchFolder folder;
  Log log;
  auto store = SqliteSaveStore::Open(folder.path() + "/save.db", log);
  int value = 0;
  for (auto _ : state) store->SetInt("hardCurrency", ++value);
}
BENCHMARK(BM_OneCommit)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
