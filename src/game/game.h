#pragma once

#include <memory>
#include <string>

#include "core/start_controller.h"
#include "platform/content/asset_database.h"
#include "platform/host/host_link.h"
#include "platform/log/log.h"
#include "platform/save/save_store.h"
#include "platform/scene/world.h"
#include "platform/services/services.h"

namespace Quillfen {

struct GameOptions {
  std::string assetsDir;     // the content folder
  std::string dataDir;       // save file and event log; empty: keep everything in memory
  std::string settingsPath;  // build settings; empty: none
  std::string startScene = Core::StartController::kStartScene;
  // The system's locale or language tag ("de_DE.UTF-8", "ja-JP"): the language shown until
  // the player picks one. Empty: the strings' first language.
  std::string systemLanguage;
  int screenWidth = 1080;
  int screenHeight = 1920;
  bool echoLog = true;
  int level = -1;  // from 0: start on this level scene, whatever the save says
};

// Every type the content may name: the engine's and the game's.
void RegisterGameTypes(Platform::TypeRegistry& types);

// One run of the game, independent of its host: the saved progress, the
// services, the content and the world that plays it. Hosts call Tick once a
// frame and feed the world's input.
class Game {
 public:
  explicit Game(const GameOptions& options);
  // For tests: a store and services of the caller's.
  Game(const GameOptions& options, std::unique_ptr<Platform::SaveStore> save);
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;
  ~Game();

  Platform::World& world() { return *world_; }
  Platform::Log& log() { return log_; }
  Platform::SaveStore& save() { return *save_; }
  Platform::Services& services() { return *services_; }
  Platform::AssetDatabase& assets() { return *assets_; }
  Platform::HostLink& host() { return *host_; }

  void Tick(float frameSeconds) { world_->Tick(frameSeconds); }

 private:
  void Boot(const GameOptions& options);

  Platform::Log log_;
  std::unique_ptr<Platform::SaveStore> save_;
  std::unique_ptr<Platform::Services> services_;
  Platform::TypeRegistry types_;
  Platform::ContentSceneSource scenes_;
  std::unique_ptr<Platform::World> world_;
  Platform::AssetDatabase* assets_ = nullptr;
  Platform::HostLink* host_ = nullptr;
};

}  // namespace Quillfen
