/*
 * Drives the settings and their panel as a player or the host would: by taps on UI objects found
 * by path and by host keys. The outcome is read from PlayerSettings, HostLink, the labels, the
 * clock and the save. Touches and layout take effect as frames run, so the tests step frames
 * between an action and its check. One test builds the game twice over one data directory to see
 * what outlasts a restart; the last needs no game and checks language tags and their integer form.
 */
#include <gmock/gmock.h>

#include "core/player_settings.h"
#include "core/settings_panel.h"
#include "game/game_fixture.h"
#include "platform/content/strings.h"
#include "platform/host/host_link.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "player/joystick_controller.h"
#include "player/player_controller.h"
#include "support/temp_dir.h"

using namespace Platform;
using Quillfen::Core::PlayerSettings;
using Quillfen::Core::SettingsPanel;
using Quillfen::JoystickModule::JoystickController;
using Quillfen::ThirdPersonModule::PlayerController;
using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

constexpr const char* kBox = "SettingsCanvas/Panel/Box/";

}  // namespace

class SettingsTest : public GameFixture {
 protected:
  // These helpers look their object up on each call, so they stay right after a test replaces
  // game_.
  HostLink& host() { return game_->host(); }
  PlayerSettings& settings() { return *world().Get<PlayerSettings>(); }
  SettingsPanel& panel() { return *Find<SettingsPanel>(true); }
  Vec3 position() { return Find<PlayerController>()->transform().position(); }
  std::string Label(const std::string& path) { return Object(path)->GetComponent<Text>()->text; }
  // A finger's short press on the middle of a UI object, as a player taps it.
  void Tap(const std::string& path, int finger = 5) {
    // The default finger 5 is one the tests do not hold down elsewhere, so a tap can come while
    // another finger is still on the screen.
    const Vec2 at = ScreenRectOf(*Object(path)).Center();
    world().input().Press(finger, at);
    Frames(1);
    world().input().Release(finger, at);
    Frames(1);
  }
};

TEST_F(SettingsTest, PauseStandsTheGameStillAndKeepsEveryTouchFromIt) {
  BootToLevel({{"onboardstep", 5}});
  Input& input = world().input();
  const Vec3 start = position();
  // Running right when the pause comes: the stick lets go of the finger it held.
  input.Press(0, {540, 600});
  Frames(1);
  input.Move(0, {740, 600});
  Seconds(0.3f);
  // Without a held stick and a moving player, the checks after the pause would prove nothing.
  ASSERT_FALSE(Find<JoystickController>()->touches.empty());
  ASSERT_GT(Distance(position(), start), 0.3f) << "running";

  Tap("SettingsCanvas/Pause", 1);
  ASSERT_TRUE(panel().open());
  EXPECT_TRUE(settings().paused());
  EXPECT_TRUE(Find<JoystickController>()->touches.empty());
  const double time = world().time().time;
  const int64_t steps = world().time().fixedStepCount;
  const Vec3 paused = position();
  // Drags anywhere, over the panel and beside it, and a tap where the level's buttons lie.
  input.Move(0, {900, 600});
  input.Press(2, {100, 300});
  Frames(1);
  input.Move(2, {400, 300});
  Seconds(1);
  input.Release(2, {400, 300});
  Tap("SettingsCanvas/Panel", 3);
  // Compared exactly: a second of frames has run, yet neither the clock nor the step count may
  // move at all.
  EXPECT_EQ(world().time().time, time);
  EXPECT_EQ(world().time().fixedStepCount, steps);
  EXPECT_LT(Distance(position(), paused), 1e-5f);
  EXPECT_TRUE(Find<JoystickController>()->touches.empty());
  EXPECT_TRUE(panel().open()) << "a touch beside the panel's buttons closes nothing";

  Tap(std::string(kBox) + "Resume");
  EXPECT_FALSE(panel().open());
  EXPECT_FALSE(settings().paused());
  // The finger held since before the pause steers nothing; a new one does.
  input.Move(0, {940, 600});
  Seconds(0.5f);
  // The clock runs again, so the player standing still on the next line is due to the old finger
  // and not to the pause.
  EXPECT_GT(world().time().time, time);
  EXPECT_LT(Distance(position(), paused), 1e-3f);
  input.Release(0, {940, 600});
  // A new press sets a new centre for the stick; 200 pixels to its right steers toward positive x.
  input.Press(4, {540, 600});
  Frames(1);
  input.Move(4, {740, 600});
  Seconds(0.5f);
  EXPECT_GT(position().x - paused.x, 0.3f);
}

TEST_F(SettingsTest, ThePanelStaysInFrontOfWhatALevelSceneLoadedLaterBrings) {
  BootToLevel({{"onboardstep", 5}});
  // 1 << 20 is 1048576, far more than the slots to fill, so the chain is completed and the finish
  // trigger shows.
  SetDominoes(1 << 20);
  Frames(1);
  GameObject* finish = Object("FinishTrigger");
  ASSERT_TRUE(finish->activeSelf());
  Tap("SettingsCanvas/Pause");
  Tap("FinishTrigger/Topple");
  EXPECT_TRUE(finish->activeSelf()) << "TOPPLE! lies under the open panel";
  Tap(std::string(kBox) + "Resume");
  // The same tap as under the open panel. That it works now shows the first one was blocked and
  // did not simply miss.
  Tap("FinishTrigger/Topple");
  EXPECT_FALSE(finish->activeSelf());
}

TEST_F(SettingsTest, ThePanelsButtonsSwitchTheSettingsAndItsLabelsFollow) {
  BootToLevel({{"onboardstep", 5}});
  Tap("SettingsCanvas/Pause");
  EXPECT_EQ(Label(std::string(kBox) + "Sound/Label"), "Sound: On");
  EXPECT_FALSE(Object(std::string(kBox) + "Quit")->activeSelf()) << "no quitting here";
  Tap(std::string(kBox) + "Sound");
  Tap(std::string(kBox) + "Haptics");
  EXPECT_FALSE(host().soundOn);
  EXPECT_FALSE(host().hapticsOn);
  EXPECT_EQ(Label(std::string(kBox) + "Sound/Label"), "Sound: Off");
  EXPECT_EQ(Label(std::string(kBox) + "Haptics/Label"), "Haptics: Off");

  // Each language in turn relabels what is on the screen and what is hidden.
  const struct {
    const char* code;
    const char* language;
    const char* caption;
    const char* sound;
    const char* notice;  // hidden
  } steps[] = {{"de", "Deutsch", "Level 1", "Ton: Aus", "Umgestoßen! Füll die Lücken auf"},
               {"ja", "日本語", "レベル 1", "サウンド：オフ", "倒れちゃった！スロットを埋め直そう"},
               {"en", "English", "Level 1", "Sound: Off", "Knocked over! Refill the slots"}};
  // The order matters: each tap moves one language on from the last, from English to German,
  // Japanese and back. The sound label reads off throughout because sound was switched off above.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.code);
    Tap(std::string(kBox) + "Language");
    EXPECT_EQ(settings().language(), step.code);
    EXPECT_EQ(Label(std::string(kBox) + "Language/Label"), step.language);
    EXPECT_EQ(Label("Canvas/LevelCaption"), step.caption);
    EXPECT_EQ(Label(std::string(kBox) + "Sound/Label"), step.sound);
    EXPECT_EQ(Label("Canvas/Notice/Text"), step.notice);
  }
  EXPECT_TRUE(panel().open());
}

TEST_F(SettingsTest, TheSettingsSurviveARestartAndTheProgressKeysStayAsTheyWere) {
  // The seed and the fixture's address keep the directory apart from those of other runs; what an
  // earlier run may have left is removed first.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("settings-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
       std::to_string(reinterpret_cast<uintptr_t>(this)));
  std::filesystem::remove_all(dir);
  Quillfen::GameOptions options;
  options.assetsDir = assetsDir;
  options.dataDir = dir.string();
  options.echoLog = false;
  {
    game_ = std::make_unique<Quillfen::Game>(options);
    Seconds(1.2f);
    Tap("SettingsCanvas/Pause");
    Tap(std::string(kBox) + "Sound");
    Tap(std::string(kBox) + "Haptics");
    Tap(std::string(kBox) + "Language");
    // Two taps from English: German, then Japanese.
    Tap(std::string(kBox) + "Language");
    // The first game ends with its panel still open, and it must be gone before the second opens
    // the same data.
    game_.reset();
  }
  game_ = std::make_unique<Quillfen::Game>(options);
  // Read before any frame has run: the saved settings are already in force once the game is built.
  EXPECT_FALSE(host().soundOn);
  EXPECT_FALSE(host().hapticsOn);
  EXPECT_EQ(settings().language(), "ja");
  Seconds(1.2f);
  EXPECT_EQ(Label("Canvas/LevelCaption"), "レベル 1");
  EXPECT_FALSE(panel().open()) << "a new run is not paused";
  EXPECT_EQ(world().time().timeScale, 1);
  std::map<std::string, int> saved;
  // The map sorts the keys, which ElementsAre needs as it compares in order. It also rejects extra
  // keys, so an upgrade level written without a purchase would fail here.
  for (const auto& [key, value] : game_->save().All()) saved[key] = value;
  EXPECT_THAT(saved, ElementsAre(Pair("haptics", 0), Pair("hardCurrency", 0),
                                 Pair("language", PlayerSettings::PackLanguage("ja")),
                                 Pair("level", 0), Pair("sound", 0)));
  game_.reset();
}

TEST_F(SettingsTest, ASaveWithoutTheSettingsPlaysWithTheDefaultsAndWritesNoneOfThem) {
  struct Case {
    const char* system;
    std::map<std::string, int, std::less<>> settings;  // beside the progress
    const char* language;
    bool warned;
  };
  // The part of a tag before the region or encoding picks the language: de_DE.UTF-8 gives de. A
  // tag that names none, or one the game lacks such as fr, falls back to en. Only an unusable
  // saved choice is warned about, not an unsupported system language.
  const Case cases[] = {
      {"de_DE.UTF-8", {}, "de", false},
      {"ja-JP", {}, "ja", false},
      {"C.UTF-8", {}, "en", false},
      {"fr_FR.UTF-8", {}, "en", false},
      {"", {}, "en", false},
      // A choice once made wins over the system's; one this game lacks is kept, not used.
      {"ja-JP", {{"language", PlayerSettings::PackLanguage("de")}}, "de", false},
      {"ja-JP", {{"language", PlayerSettings::PackLanguage("fr")}}, "ja", true},
      {"de", {{"language", -5}, {"sound", 0}}, "de", true},
  };
  const std::map<std::string, int, std::less<>> progress = {{"level", 2},
                                                            {"hardCurrency", 50},
                                                            {"speedLevel", 1},
                                                            {"capacityLevel", 1},
                                                            {"onboardstep", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    systemLanguage = c.system;
    auto saved = progress;
    saved.insert(c.settings.begin(), c.settings.end());
    BootToLevel(saved);
    Seconds(1);
    EXPECT_EQ(settings().language(), c.language);
    // The table saves sound only as 0, so the key being there means off and its absence means the
    // default, on.
    EXPECT_EQ(host().soundOn, !c.settings.count("sound"));
    EXPECT_TRUE(host().hapticsOn);
    // Level 2 is shown as 3, and the text is looked up in the language now in use.
    EXPECT_EQ(Label("Canvas/LevelCaption"), world().Get<Strings>()->Get("hud.level", {"3"}));
    bool warned = false;
    for (const Log::Line& line : log().Lines())
      warned |= line.text.find("language") != std::string::npos;
    EXPECT_EQ(warned, c.warned);
    std::map<std::string, int, std::less<>> after;
    for (const auto& [key, value] : save().All()) after[key] = value;
    // The whole map must match, so even an unusable language such as -5 stays in the save as it
    // was.
    EXPECT_EQ(after, saved) << "nothing is written until the player changes a setting";
  }
}

TEST_F(SettingsTest, TheHostsKeysOpenThePanelQuitFromItAndSwitchTheSound) {
  Boot();
  EXPECT_FALSE(host().Press(HostLink::Key::Back)) << "no panel yet: the host quits by itself";
  Seconds(1.2f);
  host().canQuit = true;
  // Back returns true when the game has taken the key: the first press opens the panel, the next
  // one asks to quit.
  EXPECT_TRUE(host().Press(HostLink::Key::Back));
  Frames(1);  // the panel is laid out before a finger can find its buttons
  EXPECT_TRUE(panel().open());
  EXPECT_TRUE(Object(std::string(kBox) + "Quit")->activeSelf());
  EXPECT_FALSE(host().quitRequested);
  EXPECT_TRUE(host().Press(HostLink::Key::Back));
  EXPECT_TRUE(host().quitRequested) << "the second Esc quits";

  // Cleared so that the Quit button has to raise the request by itself.
  host().quitRequested = false;
  Tap(std::string(kBox) + "Quit");
  EXPECT_TRUE(host().quitRequested);

  EXPECT_TRUE(host().Press(HostLink::Key::Mute));
  EXPECT_FALSE(host().soundOn);
  EXPECT_EQ(save().GetInt("sound"), 0);
  EXPECT_EQ(Label(std::string(kBox) + "Sound/Label"), "Sound: Off");
  EXPECT_TRUE(host().Press(HostLink::Key::Mute));
  EXPECT_TRUE(host().soundOn);
  EXPECT_EQ(save().GetInt("sound"), 1);
}

// Where the host cannot quit (a browser page), the panel closes up below RESUME instead of
// keeping QUIT's place empty.
TEST_F(SettingsTest, ThePanelIsAsTallAsTheButtonsItShows) {
  Boot();
  Seconds(1.2f);
  struct Shown {
    Rect box, last;  // the panel's box and its lowest button
  };
  auto open = [&](bool canQuit) {
    host().canQuit = canQuit;
    panel().Open();
    Frames(1);
    // The lowest button is Quit where the host can quit and Resume where it cannot. Both
    // rectangles are copied before the panel closes.
    Shown shown{ScreenRectOf(*Object("SettingsCanvas/Panel/Box")),
                ScreenRectOf(*Object(std::string(kBox) + (canQuit ? "Quit" : "Resume")))};
    panel().Close();
    Frames(1);
    return shown;
  };
  const Shown quits = open(true);
  const Shown stays = open(false);
  EXPECT_NEAR(stays.last.y - stays.box.y, quits.last.y - quits.box.y, 0.5f)
      << "the same margin below the lowest button";
  // The box loses more than Quit's own height, because the gap above Quit goes as well.
  EXPECT_LT(stays.box.height, quits.box.height - quits.last.height);
  // The middle stays put, so the box shrinks equally from both ends.
  EXPECT_NEAR(stays.box.y + stays.box.height / 2, quits.box.y + quits.box.height / 2, 0.5f);
}

TEST(PlayerSettingsCodes, LanguageTagsAndTheirSavedForm) {
  // A code is the two or three letters before the first separator, in lower case. C is too short,
  // POSIX too long and 1de starts with a digit, so they give an empty code.
  const std::pair<const char*, const char*> tags[] = {
      {"de_DE.UTF-8", "de"}, {"ja-JP", "ja"}, {"EN", "en"}, {"fil_PH", "fil"}, {"C.UTF-8", ""},
      {"POSIX", ""},         {"", ""},        {"x", ""},    {"1de", ""},       {"de@euro", "de"}};
  for (const auto& [tag, code] : tags) EXPECT_EQ(PlayerSettings::LanguageOfTag(tag), code) << tag;
  for (const char* code : {"en", "de", "ja", "fil"})
    EXPECT_EQ(PlayerSettings::UnpackLanguage(PlayerSettings::PackLanguage(code)), code);
  // One byte a letter, the first one highest: e is 0x65 and n is 0x6E.
  EXPECT_EQ(PlayerSettings::PackLanguage("en"), 0x656E);
  // Read the same way, these are no codes: nothing, a negative number, a single letter, capitals,
  // four letters, and a space between two letters.
  for (const int bad : {0, -1, 0x41, 0x4142, 0x61626364, 0x612062})
    EXPECT_EQ(PlayerSettings::UnpackLanguage(bad), "") << bad;
}
