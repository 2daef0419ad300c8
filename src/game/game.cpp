/*
 * Builds one run of the game. Both constructors settle the save store first and then share Boot,
 * which makes the services, registers the types, creates the world with its subsystems and finally
 * loads the start scene. The order matters, since later steps take pointers or references to what
 * earlier ones made.
 */
#include "game/game.h"

#include "core/player_settings.h"
#include "game/scene_check.h"
#include "level/level_choice.h"
#include "platform/anim/animator.h"
#include "platform/content/strings.h"
#include "platform/feedback/feedback_log.h"
#include "platform/physics/physics.h"
#include "platform/save/data_dir.h"
#include "platform/save/sqlite_save_store.h"
#include "platform/tween/tweens.h"
#include "platform/ui/ui_input.h"

namespace Quillfen {

using namespace Platform;

namespace {

// Falls back to a store in memory when no data folder is given or the folder cannot be made; only
// the second case is logged as an error.
std::unique_ptr<SaveStore> OpenStore(const GameOptions& options, Log& log) {
  if (options.dataDir.empty()) return std::make_unique<MemorySaveStore>();
  std::string error;
  if (!EnsureDir(options.dataDir, &error)) {
    log.Error("The data folder " + options.dataDir + " cannot be made (" + error +
              "); progress will not be saved");
    return std::make_unique<MemorySaveStore>();
  }
  return SqliteSaveStore::Open(options.dataDir + "/save.db", log);
}

}  // namespace

Game::Game(const GameOptions& options) : log_(options.echoLog) {
  save_ = OpenStore(options, log_);
  Boot(options);
}

Game::Game(const GameOptions& options, std::unique_ptr<SaveStore> save)
    : log_(options.echoLog), save_(std::move(save)) {
  Boot(options);
}

// Members are destroyed in reverse order of declaration, so the world goes while the log, store,
// services and scene source it points to still exist.
Game::~Game() = default;

void Game::Boot(const GameOptions& options) {
  const std::string eventLog = options.dataDir.empty() ? "" : options.dataDir + "/events.jsonl";
  services_ = std::make_unique<Services>(eventLog, &log_);
  if (!options.settingsPath.empty()) {
    if (auto settings = BuildSettings::Load(options.settingsPath, log_))
      services_->settings = *settings;
  }
  services_->deviceId = LoadOrCreateDeviceId(options.dataDir, &log_);

  RegisterGameTypes(types_);
  world_ = std::make_unique<World>(WorldContext{&log_, save_.get(), services_.get(), &scenes_});
  World& world = *world_;
  world.input().SetScreenSize(options.screenWidth, options.screenHeight);
  assets_ = &world.AddSubsystem<AssetDatabase>(world, types_, options.assetsDir);
  // The check is set before LoadScene below, so the start scene is covered as well.
  assets_->SetSceneCheck(CheckGameScene);
  try {
    assets_->LoadProjectSettings(world.settings());
  } catch (const ContentError& e) {
    log_.Error(std::string(e.what()) + "; using the default layers and tags");
  }
  world.AddSubsystem<UiInput>(world);
  world.AddSubsystem<Physics>(world);
  world.AddSubsystem<Tweens>();
  world.AddSubsystem<Animators>();
  world.AddSubsystem<FeedbackLog>();
  host_ = &world.AddSubsystem<HostLink>();
  auto& strings = world.AddSubsystem<Strings>(world, *assets_);
  world.AddSubsystem<Core::PlayerSettings>(world, *host_, strings, options.systemLanguage);
  // Level 0 is a real choice; a negative number, such as the default -1, leaves the subsystem out.
  if (options.level >= 0) world.AddSubsystem<LevelModule::LevelChoice>(options.level);
  world.LoadScene(options.startScene, LoadSceneMode::Single);
}

}  // namespace Quillfen
