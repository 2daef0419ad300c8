#pragma once

#include <functional>

#include "core/level_session.h"
#include "platform/content/reflect.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/signal/signal.h"

namespace Platform {
class CameraDirector;
class VirtualCamera;
class Slider;
class Text;
class FeedbackPlayer;
}  // namespace Platform

namespace Quillfen::LevelModule {

// Runs the level cycle: restores the saved level, loads its scene beside the
// main scene, starts play once it has loaded, completes or fails it, advances
// the saved index and loads the next level on request. It also owns the level
// HUD and panels and hands the view between virtual cameras.
class LevelSelector : public Platform::Reflect<LevelSelector>, public Core::LevelSession {
 public:
  static constexpr const char* kTypeName = "LevelSelector";
  static void Describe(Platform::Fields<LevelSelector>& f);

  static LevelSelector* instance;

  Platform::Ref<Platform::CameraDirector> mainCameraBrain;
  Platform::Ref<Platform::VirtualCamera> mainCamera;
  int totalLevel = 0;
  Platform::Ref<Platform::GameObject> levelCompletedUI;
  Platform::Ref<Platform::GameObject> levelFailedUI;
  Platform::Ref<Platform::Slider> levelProgressSlider;
  Platform::Ref<Platform::Text> levelProgressText;
  Platform::Ref<Platform::Text> levelInfoText;
  Platform::Ref<Platform::Text> levelFillText;        // "filled/total" slots
  Platform::Ref<Platform::GameObject> levelNoticeUI;  // a short message over the level
  float noticeDuration = 2.5f;
  Platform::Ref<Platform::Text> levelCompleteMoneyText;
  Platform::Ref<Platform::Text> levelCompleteDominoText;
  Platform::Ref<Platform::GameObject> levelCompleteEffects;
  Platform::Ref<Platform::FeedbackPlayer> levelCompletedFeedbacks;
  Platform::Ref<Platform::FeedbackPlayer> levelFailedFeedbacks;

  Platform::Signal<> OnLevelComplete;
  Platform::Signal<> OnLevelFailed;
  Platform::Signal<> OnLevelLoaded;

  Platform::SceneHandle activeLevel;
  int currentLevel = 0;
  bool levelLoaded = false;
  Platform::Ref<ThirdPersonModule::PlayerController> playerController;

  Platform::VirtualCamera* _mainCamera() const;
  int _currentLevel() const { return currentLevel; }

  void LoadScene();
  // Calls `onEnd` at the end of every level, completed or failed, while `owner` lives.
  // LoadScene drops the run-time listeners of OnLevelComplete and OnLevelFailed, so these
  // are wired again each time a level has loaded.
  void ListenToEveryLevelEnd(Platform::Object& owner, std::function<void()> onEnd) override;

  ThirdPersonModule::PlayerController* Player() const override;
  bool PlayerPlaying() const override;
  Platform::Signal<>& LevelLoaded() override { return OnLevelLoaded; }
  void StartMission(Core::AreaArrowController& arrow) override;
  void EndMission(Core::AreaArrowController& arrow) override;
  void LevelCompleted();
  void LevelFailed();
  void SetLevelProgress(float max, float value);
  // Slots that hold a domino or have one on its way, of all the level's slots.
  void SetFilledSlots(int filled, int total);
  // Shows the notice for noticeDuration seconds; a second call starts the time again.
  void ShowNotice();
  void SetMainCamera(Platform::VirtualCamera& virtualCamera);
  // Shows a guide arrow's camera for two seconds with the player stopped; runs
  // to its end whatever happens to the arrow meanwhile.
  Platform::Routine ZoomIn(Platform::Ref<Core::AreaArrowController> areaArrowController);

  void Awake() override;
  void OnDestroy() override;

 private:
  void LoadGame();
  void OnSceneLoaded(const Platform::SceneInfo& scene);
  int ActivePriority() const;
  Platform::Routine HideNotice(int shown);

  Platform::ListenerId sceneLoadedListener_ = 0;
  int noticesShown_ = 0;
};

}  // namespace Quillfen::LevelModule
