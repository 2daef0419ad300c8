/*
 * Awake restores a level index and loads a scene for it; play starts when the world's sceneLoaded
 * signal reaches OnSceneLoaded, which finds the player, turns the game on and raises
 * OnLevelLoaded. LevelCompleted and LevelFailed then end play, and only completion moves
 * currentLevel on. Neither loads a scene itself: that takes another LoadScene call, which also
 * clears the end-of-level listeners. currentLevel, activeLevel and levelLoaded carry the state
 * from one round to the next. Camera handovers work by priority alone, raising the wanted camera
 * one above the active one.
 */
#include "level/level_selector.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>

#include "core/area_arrow_controller.h"
#include "core/game_controller.h"
#include "core/save_keys.h"
#include "domino/domino_chain_controller.h"
#include "level/level_check.h"
#include "level/level_choice.h"
#include "level/level_text.h"
#include "platform/camera/camera_director.h"
#include "platform/camera/virtual_camera.h"
#include "platform/content/fields.h"
#include "platform/feedback/feedback_player.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/save/save_store.h"
#include "platform/scene/world.h"
#include "platform/services/services.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "player/player_controller.h"

namespace Quillfen::LevelModule {

using namespace Platform;
using Core::GameController;
using ThirdPersonModule::PlayerController;

LevelSelector* LevelSelector::instance = nullptr;

void LevelSelector::Describe(Fields<LevelSelector>& f) {
  f.field("mainCameraBrain", &LevelSelector::mainCameraBrain)
      .field("mainCamera", &LevelSelector::mainCamera)
      .field("totalLevel", &LevelSelector::totalLevel)
      .field("levelCompletedUI", &LevelSelector::levelCompletedUI)
      .field("levelFailedUI", &LevelSelector::levelFailedUI)
      .field("levelProgressSlider", &LevelSelector::levelProgressSlider)
      .field("levelProgressText", &LevelSelector::levelProgressText)
      .field("levelInfoText", &LevelSelector::levelInfoText)
      .field("levelFillText", &LevelSelector::levelFillText)
      .field("levelNoticeUI", &LevelSelector::levelNoticeUI)
      .field("noticeDuration", &LevelSelector::noticeDuration)
      .field("levelCompleteMoneyText", &LevelSelector::levelCompleteMoneyText)
      .field("levelCompleteDominoText", &LevelSelector::levelCompleteDominoText)
      .field("levelCompleteEffects", &LevelSelector::levelCompleteEffects)
      .field("levelCompletedFeedbacks", &LevelSelector::levelCompletedFeedbacks)
      .field("levelFailedFeedbacks", &LevelSelector::levelFailedFeedbacks)
      .field("OnLevelComplete", &LevelSelector::OnLevelComplete)
      .field("OnLevelFailed", &LevelSelector::OnLevelFailed)
      .field("OnLevelLoaded", &LevelSelector::OnLevelLoaded)
      .field("currentLevel", &LevelSelector::currentLevel)
      .field("levelLoaded", &LevelSelector::levelLoaded)
      .field("playerController", &LevelSelector::playerController)
      .method("LoadScene", &LevelSelector::LoadScene)
      .method("LevelCompleted", &LevelSelector::LevelCompleted)
      .method("LevelFailed", &LevelSelector::LevelFailed);
}

VirtualCamera* LevelSelector::_mainCamera() const { return mainCamera.get(); }

void LevelSelector::Awake() {
  instance = this;
  LevelSession::instance = this;
  world().services().publisher.GameStarted();
  // Must come before LoadScene, which picks the scene from currentLevel.
  LoadGame();
  // Registered before the first LoadScene, so the arrival of that scene cannot be missed.
  sceneLoadedListener_ = world().sceneLoaded.AddListener(
      this, [](LevelSelector& self, const SceneInfo& scene) { self.OnSceneLoaded(scene); });
  LoadScene();
}

void LevelSelector::OnDestroy() {
  world().sceneLoaded.RemoveListener(sceneLoadedListener_);
  // Cleared only while it still points here, so a selector destroyed late does not wipe out the
  // one that replaced it.
  if (instance == this) instance = nullptr;
  if (LevelSession::instance == this) LevelSession::instance = nullptr;
}

ThirdPersonModule::PlayerController* LevelSelector::Player() const {
  return playerController.get();
}

bool LevelSelector::PlayerPlaying() const {
  // False as well before a level has loaded, because OnSceneLoaded is what sets playerController.
  return playerController && playerController->_playing();
}

void LevelSelector::StartMission(Core::AreaArrowController& arrow) {
  playerController->AddWaitingMission(&arrow, true);
  // The zoom belongs to the selector, so hiding the arrow does not cut it short.
  StartCoroutine(ZoomIn(&arrow));
}

void LevelSelector::EndMission(Core::AreaArrowController& arrow) {
  playerController->RemoveWaitingMission(&arrow);
}

void LevelSelector::LoadGame() {
  SaveStore& save = world().save();
  // An explicit choice wins and overwrites the save; otherwise the saved level counts, and with no
  // save yet the currentLevel already set on the component becomes the first one saved.
  if (const LevelChoice* choice = world().Get<LevelChoice>()) {
    currentLevel = choice->index();
    save.SetInt(Core::SaveKeys::kLevel, currentLevel);
  } else if (save.HasKey(Core::SaveKeys::kLevel)) {
    currentLevel = Core::SaveKeys::Load(world(), Core::SaveKeys::kLevel);
  } else {
    save.SetInt(Core::SaveKeys::kLevel, currentLevel);
  }
}

void LevelSelector::LoadScene() {
  OnLevelComplete.RemoveAllListeners();
  OnLevelFailed.RemoveAllListeners();
  // On the first load there is nothing to unload. Later activeLevel still names the old scene
  // here, as it changes only once the new one has arrived.
  if (levelLoaded) world().UnloadSceneAsync(activeLevel);
  // The levels repeat from the first after the last one; a chosen level is played as it is
  // named, even a draft past the last.
  const LevelChoice* choice = world().Get<LevelChoice>();
  // With totalLevel 10, a currentLevel of 12 loads scene 2 while currentLevel itself stays 12. A
  // totalLevel of 0 has to be caught first, since the remainder would divide by zero.
  const int index =
      (choice && !levelLoaded) || totalLevel == 0 ? currentLevel : currentLevel % totalLevel;
  world().LoadScene(LevelScenePath(index), LoadSceneMode::Additive);
}

void LevelSelector::ListenToEveryLevelEnd(Object& owner, std::function<void()> onEnd) {
  struct Wiring {
    Ref<Object> owner;
    std::function<void()> onEnd;
    ListenerId complete = 0;
    ListenerId failed = 0;
  };
  // Shared by the wiring function and the listeners it adds, so that each rewiring finds the ids
  // left by the one before.
  auto wiring = std::make_shared<Wiring>(Wiring{&owner, std::move(onEnd)});
  auto wire = [wiring](LevelSelector& self) {
    // Clearing has usually dropped these already; a level loaded without LoadScene has not.
    self.OnLevelComplete.RemoveListener(wiring->complete);
    // Removing before adding keeps onEnd to one call per level end, even if the old listeners
    // survived.
    self.OnLevelFailed.RemoveListener(wiring->failed);
    // Checked after the removal, so a dead owner's listeners are dropped and not added again. The
    // callback checks once more because the owner can also go away in mid-level.
    if (!wiring->owner) return;
    auto call = [wiring] {
      if (wiring->owner) wiring->onEnd();
    };
    wiring->complete = self.OnLevelComplete.AddListener(call);
    wiring->failed = self.OnLevelFailed.AddListener(call);
  };
  // Covers the level being played now; the OnLevelLoaded listener covers those that follow.
  wire(*this);
  OnLevelLoaded.AddListener(this, wire);
}

void LevelSelector::OnSceneLoaded(const SceneInfo& scene) {
  world().log().Info("Scene Loaded :  " + scene.path);
  // The signal reports other scenes too, and only a level scene may start play.
  if (!IsLevelScene(scene.path)) return;

  PlayerController* player = world().FindObjectOfType<PlayerController>(true);
  // Without a player the rest is skipped: the game is not turned on and OnLevelLoaded is not
  // raised.
  if (!player) {
    world().log().Error(scene.path +
                        ": no PlayerController in the loaded scenes; the level cannot start");
    return;
  }
  playerController = player;
  player->gameObject().SetActive(true);
  player->TogglePlayer(true);
  GameController::instance->ToggleGame(true);
  levelCompleteEffects->SetActive(false);
  if (levelCompletedUI) levelCompletedUI->SetActive(false);
  if (levelFailedUI) levelFailedUI->SetActive(false);
  if (levelNoticeUI) levelNoticeUI->SetActive(false);
  levelLoaded = true;
  // Kept for LoadScene, which unloads this scene before it brings in the next.
  activeLevel = scene.handle;
  // Built from the unwrapped index: currentLevel 12 reads 13 even when scene 2 is the one played.
  if (levelInfoText) levelInfoText->Show(kCaptionKey, {std::to_string(currentLevel + 1)});
  Services& services = world().services();
  // Publisher and analytics get the index counted from 0, one less than the caption shows.
  services.publisher.LevelStarted(currentLevel, 0);
  services.analytics.ProgressionEvent(ProgressionStatus::Start,
                                      fmt::format("Level{}", currentLevel));
  // Raised last, so listeners already find the player, activeLevel and levelLoaded set.
  OnLevelLoaded.Invoke();
}

void LevelSelector::LevelCompleted() {
  GameController& game = *GameController::instance;
  // A level ends only while the game runs. Turning it off straight away means a repeated call, or
  // a LevelFailed that follows, stops at this check.
  if (!game.IsRunning()) return;
  game.ToggleGame(false);

  // Adds up the slots of every chain found, and the domino and money texts both show that sum.
  int count = 0;
  for (const DominoChainController* chain : world().FindObjectsOfType<DominoChainController>())
    count += chain->slotCount();
  levelCompleteDominoText->text = std::to_string(count);
  levelCompleteMoneyText->text = std::to_string(count);
  if (levelCompletedUI) {
    levelCompletedUI->SetActive(true);
    game.RefreshLayoutGroupsImmediateAndRecursive(*levelCompletedUI);
  }
  if (levelCompletedFeedbacks) levelCompletedFeedbacks->PlayFeedbacks();
  Services& services = world().services();
  services.publisher.LevelCompleted(currentLevel, 0);
  services.analytics.ProgressionEvent(ProgressionStatus::Complete,
                                      fmt::format("Level{}", currentLevel));
  // Advanced after the events above, which must name the level just finished, and before
  // OnLevelComplete, whose listeners see the new index. It is not wrapped at totalLevel here;
  // LoadScene does that.
  currentLevel = Core::SaveKeys::InRange(Core::SaveKeys::kLevel, SaturatingAdd(currentLevel, 1));
  world().save().SetInt(Core::SaveKeys::kLevel, currentLevel);
  OnLevelComplete.Invoke();
}

// Leaves currentLevel and the save alone, so the next LoadScene starts from the same index.
void LevelSelector::LevelFailed() {
  GameController& game = *GameController::instance;
  if (!game.IsRunning()) return;
  game.ToggleGame(false);
  Services& services = world().services();
  services.publisher.LevelFailed(currentLevel, 0);
  services.analytics.ProgressionEvent(ProgressionStatus::Fail,
                                      fmt::format("Level{}", currentLevel));
  if (levelFailedUI) levelFailedUI->SetActive(true);
  if (levelFailedFeedbacks) levelFailedFeedbacks->PlayFeedbacks();
  OnLevelFailed.Invoke();
}

void LevelSelector::SetLevelProgress(float max, float value) {
  if (levelProgressSlider) {
    // The range is set first, so the value is applied against this level's bounds and not the
    // previous ones.
    levelProgressSlider->minValue = 0;
    levelProgressSlider->maxValue = max;
    levelProgressSlider->SetValue(value);
  }
  // Halves round to the even number: 1 of 8 is 12.5 and shows 12, 3 of 8 is 37.5 and shows 38.
  // Values above max stay at 100.
  if (levelProgressText) {
    // A level without slots has nothing left to fill.
    const int percent = max > 0 ? std::min(RoundToEven(value / max * 100.0f), 100) : 100;
    levelProgressText->Show("hud.percent", {std::to_string(percent)});
  }
}

void LevelSelector::SetFilledSlots(int filled, int total) {
  if (levelFillText)
    levelFillText->Show("hud.filled", {std::to_string(filled), std::to_string(total)});
}

void LevelSelector::ShowNotice() {
  if (!levelNoticeUI) return;
  levelNoticeUI->SetActive(true);
  // Each call gets its own number. With 2.5 seconds, notices at 0 and 1 s leave two waits: the
  // first ends at 2.5 s, finds a newer number and does nothing, the second hides the message at
  // 3.5 s.
  StartCoroutine(HideNotice(++noticesShown_));
}

Routine LevelSelector::HideNotice(int shown) {
  co_await Seconds{noticeDuration};
  // A later notice keeps the message up for its own full time.
  if (shown == noticesShown_ && levelNoticeUI) levelNoticeUI->SetActive(false);
}

int LevelSelector::ActivePriority() const {
  // With no live camera the base is 0, so the next camera raised gets priority 1.
  const VirtualCamera* active = mainCameraBrain->ActiveVirtualCamera();
  return active ? active->priority : 0;
}

void LevelSelector::SetMainCamera(VirtualCamera& virtualCamera) {
  // The mainCamera field is not changed, so ZoomIn still returns the view to that one.
  virtualCamera.priority = ActivePriority() + 1;
}

// An arrow that is gone or has no camera leaves the view as it is, but the player is still held
// for the two seconds.
Routine LevelSelector::ZoomIn(Ref<Core::AreaArrowController> areaArrowController) {
  if (playerController) playerController->TogglePlayer(false);
  if (areaArrowController && areaArrowController->virtualCamera)
    areaArrowController->virtualCamera->priority = ActivePriority() + 1;
  co_await Seconds{2.0f};
  // Worked out again after the wait, because the active priority has risen: from 10, the arrow's
  // camera took 11 and mainCamera now takes 12.
  mainCamera->priority = ActivePriority() + 1;
  if (playerController) playerController->TogglePlayer(true);
}

}  // namespace Quillfen::LevelModule
