#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "game/game.h"
#include "platform/save/save_store.h"
#include "platform/scene/world.h"

// Boots the real game on the real content with a save store held in memory,
// and drives it a frame at a time.
class GameFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void Boot(std::map<std::string, int, std::less<>> saved = {}, int screenWidth = 1080) {
    Quillfen::GameOptions options;
    options.screenWidth = screenWidth;
    options.assetsDir = DOMINOES_SOURCE_DIR "/assets";
    options.echoLog = false;
    auto store = std::make_unique<Platform::MemorySaveStore>(std::move(saved));
    store_ = store.get();
    game_ = std::make_unique<Quillfen::Game>(options, std::move(store));
  }
  // Start scene, one second, the main scene and its first level.
  void BootToLevel(std::map<std::string, int, std::less<>> saved = {}, int screenWidth = 1080) {
    Boot(std::move(saved), screenWidth);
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

  std::unique_ptr<Quillfen::Game> game_;
  Platform::SaveStore* store_ = nullptr;
};
