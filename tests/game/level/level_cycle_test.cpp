/*
 * Boots the whole game through GameFixture and checks the level loop by its outward effects: the
 * log, the saved integers, the texts on the canvas and the events recorded by the services. A
 * typical test calls BootToLevel, drives LevelSelector or GameController directly or by invoking a
 * button's onClick, and then steps frames before it looks at scenes. The singletons behind
 * `instance` are read only after that boot. Tests of the start-up itself call Boot instead and
 * step time by hand.
 */
#include <gmock/gmock.h>

#include "core/game_controller.h"
#include "game/game_fixture.h"
#include "level/level_selector.h"
#include "platform/log/log.h"
#include "platform/services/services.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "player/player_controller.h"

using namespace Platform;
using Quillfen::Core::GameController;
using Quillfen::LevelModule::LevelSelector;
using ::testing::ElementsAre;

namespace {

// Searching backwards from position 0 can match only at the start, so this is a prefix test. Log
// order is kept, which lets callers check the sequence of loads.
std::vector<std::string> SceneLines(const Log& log) {
  std::vector<std::string> out;
  for (const auto& line : log.Lines())
    if (line.text.rfind("Scene Loaded", 0) == 0) out.push_back(line.text);
  return out;
}

// Neither the object nor its Text is checked for null, so call this only once the canvas exists.
std::string Caption(World& world) {
  return world.Find("Canvas/LevelCaption")->GetComponent<Text>()->text;
}

}  // namespace

class LevelCycleTest : public GameFixture {};

TEST_F(LevelCycleTest, AFreshLaunchBootsIntoTheFirstLevel) {
  BootToLevel();
  EXPECT_THAT(SceneLines(log()),
              ElementsAre("Scene Loaded :  Scenes/Main", "Scene Loaded :  Scenes/Levels/0"));
  // The fallback of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(save().GetInt("hardCurrency", -1), 0);
  EXPECT_EQ(save().GetInt("level", -1), 0);
  EXPECT_EQ(Caption(world()), "Level 1");
  EXPECT_TRUE(GameController::instance->IsRunning());
  auto* player = Find<Quillfen::ThirdPersonModule::PlayerController>();
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->_playing());

  const EventLog& events = game_->services().log;
  EXPECT_EQ(events.Count("PublisherKit", "GameStarted"), 1);
  const auto* started = events.Find("PublisherKit", "LevelStarted");
  ASSERT_NE(started, nullptr);
  // Events carry the index counted from zero, while the caption for the same level reads "Level
  // 1".
  EXPECT_EQ((*started)["level"], 0);
  EXPECT_EQ((*started)["attempt"], 0);
  const auto* progression = events.Find("GameAnalytics", "ProgressionEvent");
  ASSERT_NE(progression, nullptr);
  EXPECT_EQ((*progression)["status"], "Start");
  EXPECT_EQ((*progression)["name"], "Level0");
}

struct SavedLevelCase {
  int saved;
  const char* caption;
};

class SavedLevelTest : public GameFixture, public ::testing::WithParamInterface<SavedLevelCase> {};

TEST_P(SavedLevelTest, TheSavedIndexPicksTheSceneAndTheCaptionCountsFromOne) {
  BootToLevel({{"level", GetParam().saved}});
  // The levels repeat from the first after the last one.
  const int total = LevelSelector::instance->totalLevel;
  // A total of 0 would make the modulo below undefined, and with 1 every case would expect scene
  // 0.
  ASSERT_GT(total, 1);
  const std::string scene = "Scenes/Levels/" + std::to_string(GetParam().saved % total);
  EXPECT_NE(world().FindScene(scene), nullptr) << scene;
  EXPECT_EQ(Caption(world()), GetParam().caption);
  // The index itself is not wrapped. With 6 levels, for example, a saved 13 would load scene 1 but
  // still be level 13 here and "Level 14" in the caption.
  EXPECT_EQ(LevelSelector::instance->currentLevel, GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(Levels, SavedLevelTest,
                         ::testing::Values(SavedLevelCase{7, "Level 8"},
                                           SavedLevelCase{1, "Level 2"},
                                           SavedLevelCase{13, "Level 14"}));

TEST_F(LevelCycleTest, CompletingAdvancesTheSavedLevelOnceAndTheControlLoadsTheNext) {
  BootToLevel();
  LevelSelector& selector = *LevelSelector::instance;
  selector.LevelCompleted();
  // A repeated completion must change nothing: the save stays at 1, not 2, and one event is
  // logged.
  selector.LevelCompleted();
  EXPECT_FALSE(GameController::instance->IsRunning());
  EXPECT_EQ(save().GetInt("level"), 1);
  // The pointer is read again after the level scene is replaced, so the panel has to outlive that
  // scene.
  GameObject* panel = world().Find("Canvas/LevelCompleted");
  ASSERT_TRUE(panel->activeSelf());
  // The panel shows every slot of the level, and its level label the level just completed.
  EXPECT_EQ(world().Find("Canvas/LevelCompleted/Panel/DominoRow/Count")->GetComponent<Text>()->text,
            "12");
  EXPECT_EQ(world().Find("Canvas/LevelCompleted/Panel/MoneyRow/Count")->GetComponent<Text>()->text,
            "12");
  EXPECT_EQ(world().Find("Canvas/LevelCompleted/Panel/LevelNumber")->GetComponent<Text>()->text,
            "Level 1");
  EXPECT_EQ(game_->services().log.Count("PublisherKit", "LevelCompleted"), 1);

  world().Find("Canvas/LevelCompleted/Panel/Continue")->GetComponent<Button>()->onClick.Invoke();
  Frames(2);
  EXPECT_EQ(world().FindScene("Scenes/Levels/0"), nullptr);
  EXPECT_NE(world().FindScene("Scenes/Levels/1"), nullptr);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_TRUE(GameController::instance->IsRunning());
  EXPECT_EQ(Caption(world()), "Level 2");
}

TEST_F(LevelCycleTest, AFailedLevelIsLoadedAgain) {
  BootToLevel();
  LevelSelector::instance->LevelFailed();
  EXPECT_TRUE(world().Find("Canvas/LevelFailed")->activeSelf());
  EXPECT_FALSE(GameController::instance->IsRunning());
  EXPECT_EQ(save().GetInt("level"), 0);
  world().Find("Canvas/LevelFailed/Retry")->GetComponent<Button>()->onClick.Invoke();
  Frames(2);
  EXPECT_NE(world().FindScene("Scenes/Levels/0"), nullptr);
  // Main, level 0 and level 0 again. Finding the scene alone would also succeed if Retry had
  // loaded nothing.
  EXPECT_EQ(SceneLines(log()).size(), 3u);
  EXPECT_TRUE(GameController::instance->IsRunning());
}

TEST_F(LevelCycleTest, LoadingALevelDropsRunTimeListenersOfCompleteAndFailedOnly) {
  BootToLevel();
  LevelSelector& selector = *LevelSelector::instance;
  int complete = 0, failed = 0, loaded = 0;
  selector.OnLevelComplete.AddListener([&] { ++complete; });
  selector.OnLevelFailed.AddListener([&] { ++failed; });
  selector.OnLevelLoaded.AddListener([&] { ++loaded; });
  selector.LoadScene();
  Frames(2);
  // This listener survives the load and hears it.
  EXPECT_EQ(loaded, 1);
  selector.LevelCompleted();
  // The listener was added before LoadScene, which dropped it; a run-time listener has to be added
  // again after each load.
  EXPECT_EQ(complete, 0);
}

TEST_F(LevelCycleTest, ProgressShowsRoundedPercentWithTiesToEven) {
  BootToLevel();
  struct Case {
    float max, value;
    const char* shown;
  };
  Text* percent = world().Find("Canvas/Progress/Percent")->GetComponent<Text>();
  // 1 of 8 is 12.5 and goes down to 12, 3 of 8 is 37.5 and goes up to 38: both to the even
  // neighbour. 9 of 4 would be 225 and is capped at 100.
  for (const Case& c : {Case{3, 2, "67%"}, Case{8, 1, "12%"}, Case{8, 3, "38%"}, Case{4, 9, "100%"},
                        Case{5, 0, "0%"}}) {
    LevelSelector::instance->SetLevelProgress(c.max, c.value);
    EXPECT_EQ(percent->text, c.shown) << c.value << " of " << c.max;
  }
}

TEST_F(LevelCycleTest, WhileTheSocialServiceHidesTheGameTheBootWaitStandsStill) {
  Boot();
  Frames(10);
  // The argument says whether the game is shown, so false hides it.
  game_->services().social.SimulateHide(false);
  EXPECT_EQ(world().time().timeScale, 0);
  Seconds(3);
  EXPECT_EQ(world().FindScene("Scenes/Main"), nullptr);
  game_->services().social.SimulateHide(true);
  // The wait resumes rather than restarting or catching up: the three hidden seconds count for
  // nothing, and Main appears between half a second and one second after the return.
  Seconds(0.5f);
  EXPECT_EQ(world().FindScene("Scenes/Main"), nullptr);
  Seconds(0.5f);
  EXPECT_NE(world().FindScene("Scenes/Main"), nullptr);
}

TEST_F(LevelCycleTest, SocialStartUpPaths) {
  Boot();
  // The flag must be set before the first frames run, because start-up reads it there.
  game_->services().social.SetAlreadyInitialized(true);
  Frames(2);
  EXPECT_EQ(game_->services().log.Count("Social", "Initialize"), 0);
  EXPECT_EQ(game_->services().log.Count("Social", "ActivateApp"), 1);

  // A second boot starts with a fresh event log, so the ActivateApp from the first path is not
  // counted below.
  Boot();
  game_->services().social.SetFailInitialization(true);
  Frames(2);
  EXPECT_EQ(game_->services().log.Count("Social", "ActivateApp"), 0);
  EXPECT_TRUE(log().Contains("Failed to Initialize the Social SDK"));
}

TEST_F(LevelCycleTest, CurrencyIsStoredOnEveryChangeAndOnlyGainsSignalEarning) {
  BootToLevel();
  GameController& game = *GameController::instance;
  std::vector<bool> signalled;
  game.OnHardCurrencyChange.AddListener([&](bool earned) { signalled.push_back(earned); });
  // From 0 the balance goes to 5, stays at 5, then falls to -3: it is not held at zero, and a
  // change of 0 still signals, as no gain.
  for (int amount : {5, 0, -8}) game.AddHardCurrency(amount);
  EXPECT_THAT(signalled, ElementsAre(true, false, false));
  EXPECT_EQ(game.HardCurrency(), -3);
  EXPECT_EQ(save().GetInt("hardCurrency"), -3);
}

TEST_F(LevelCycleTest, ButtonsFadeTheirDirectChildrenOnly) {
  BootToLevel();
  GameObject& root = world().CreateObject("Button");
  Button& button = root.AddComponent<Button>();
  GameObject& child = world().CreateObject("Child", &root);
  Image& image = child.AddComponent<Image>();
  image.color = {0.2f, 0.4f, 0.6f, 1};
  Text& label = child.AddComponent<Text>();
  label.color = {0.9f, 0.8f, 0.7f, 1};
  // One level below the button's direct child, so its alpha must stay at 1.
  Image& grandchild = world().CreateObject("Grandchild", &child).AddComponent<Image>();

  GameController& game = *GameController::instance;
  game.SetButtonUninteractable(button, true);
  EXPECT_FALSE(button.interactable());
  EXPECT_EQ(image.color, (Rgba{0.2f, 0.4f, 0.6f, 0.4f}));
  EXPECT_EQ(label.color, (Rgba{0.9f, 0.8f, 0.7f, 0.4f}));
  EXPECT_EQ(grandchild.color.a, 1);
  // With false only the interactable state changes; the alpha stays at 0.4 until a call with true
  // brings it back to 1.
  game.SetButtonInteractable(button, false);
  EXPECT_TRUE(button.interactable());
  EXPECT_EQ(image.color.a, 0.4f);
  game.SetButtonInteractable(button, true);
  EXPECT_EQ(image.color, (Rgba{0.2f, 0.4f, 0.6f, 1}));
}
