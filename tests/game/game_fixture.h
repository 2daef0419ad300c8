#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "core/player_stack_object.h"
#include "domino/domino_chain_controller.h"
#include "domino/domino_controller.h"
#include "domino/domino_slot_controller.h"
#include "domino/seat_domino.h"
#include "game/game.h"
#include "platform/content/asset_database.h"
#include "platform/save/save_store.h"
#include "platform/scene/world.h"

// Boots the real game on the real content with a save store held in memory,
// and drives it a frame at a time.
class GameFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void Boot(std::map<std::string, int, std::less<>> saved = {}, int screenWidth = 1080,
            int screenHeight = 1920) {
    Quillfen::GameOptions options;
    options.screenWidth = screenWidth;
    options.screenHeight = screenHeight;
    options.assetsDir = assetsDir;
    options.echoLog = false;
    options.systemLanguage = systemLanguage;
    auto store = std::make_unique<Platform::MemorySaveStore>(std::move(saved));
    store_ = store.get();
    game_ = std::make_unique<Quillfen::Game>(options, std::move(store));
  }
  // Start scene, one second, the main scene and its first level.
  void BootToLevel(std::map<std::string, int, std::less<>> saved = {}, int screenWidth = 1080,
                   int screenHeight = 1920) {
    Boot(std::move(saved), screenWidth, screenHeight);
    Seconds(1.2f);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) game_->Tick(kFrame);
  }
  void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }

  Platform::World& world() { return game_->world(); }
  Platform::SaveStore& save() { return *store_; }
  Platform::Log& log() { return game_->log(); }
  template <class T>
  T* Find(bool includeInactive = false) {
    return world().FindObjectOfType<T>(includeInactive);
  }
  Platform::GameObject* Object(const std::string& path) { return world().Find(path); }
  // Sets up to `count` dominoes into the open slots of the given chains (all when
  // none is named), the way a landing does; returns how many it set.
  int SetDominoes(int count, const std::string& chainName = "");

  std::string assetsDir = DOMINOES_SOURCE_DIR "/assets";
  std::string systemLanguage;
  std::unique_ptr<Quillfen::Game> game_;
  Platform::SaveStore* store_ = nullptr;
};

inline int GameFixture::SetDominoes(int count, const std::string& chainName) {
  using namespace Platform;
  GameObject* sample = game_->assets().Template("Prefabs/Domino", nullptr);
  int set = 0;
  for (DominoChainController* chain : world().FindObjectsOfType<DominoChainController>()) {
    if (!chainName.empty() && chain->gameObject().name() != chainName) continue;
    for (const auto& square : std::vector<Ref<GameObject>>(chain->squares)) {
      if (square->GetComponent<DominoSlotController>()->isFull || set >= count) continue;
      Quillfen::SeatDomino(world(), *sample, *square);
      ++set;
    }
  }
  return set;
}
