#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/gl_fixture.h"
#include "game/game.h"
#include "gfx/capture.h"
#include "gfx/renderer.h"
#include "level/level_complete_trigger.h"
#include "level/level_controller.h"
#include "platform/render/sprite_renderer.h"
#include "platform/save/save_store.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/ui_rect.h"
#include "stack/player_stack_controller.h"

namespace {

using namespace Platform;
using Quillfen::Gfx::Picture;
using Quillfen::Gfx::View;

constexpr int kWidth = 1080, kHeight = 1920;

bool Orange(Rgba c) { return c.r > 0.6f && c.g > 0.3f && c.g < 0.75f && c.b < 0.35f; }
bool DominoRed(Rgba c) { return c.r > 0.45f && c.g < 0.3f && c.b < 0.3f; }
bool White(Rgba c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; }
bool Dark(Rgba c) { return c.r < 0.3f && c.g < 0.3f && c.b < 0.3f; }
// White drawn half see-through over the grass.
bool Pale(Rgba c) { return c.r > 0.75f && c.g > 0.75f && c.b > 0.7f; }
// The panel's dark slate lettering.
bool Ink(Rgba c) { return c.r < 0.5f && c.g < 0.55f && c.b < 0.65f && c.b > c.r; }
bool ButtonGreen(Rgba c) { return Near({0.3f, 0.75f, 0.35f, 1}, 0.08f)(c); }

// The shipped game on a save held in memory, as `dominoes --screenshot` runs it.
std::unique_ptr<Quillfen::Game> BootGame(std::map<std::string, int, std::less<>> saved = {}) {
  Quillfen::GameOptions options;
  options.assetsDir = DOMINOES_SOURCE_DIR "/assets";
  options.echoLog = false;
  return std::make_unique<Quillfen::Game>(options,
                                          std::make_unique<MemorySaveStore>(std::move(saved)));
}

// Frames of 1/60 s, each drawn as far as the renderer keeps state (effects, run cycles).
void Play(Quillfen::Game& game, Quillfen::Gfx::Renderer& renderer, int frames) {
  for (int i = 0; i < frames; ++i) {
    game.Tick(1.0f / 60.0f);
    renderer.Update();
  }
}

// A fresh save played for 120 frames of 1/60 s, as `dominoes --screenshot` does, and drawn at
// the portrait reference size.
class LevelScreenshotTest : public GlFixture {
 protected:
  static void SetUpTestSuite() {
    GlFixture::SetUpTestSuite();
    if (!window_) return;
    game_ = BootGame();
    renderer_ = Quillfen::Gfx::Renderer::Create(game_->world(), {}, &rendererError_);
    if (!renderer_) return;
    Play(*game_, *renderer_, 120);
    view_ = renderer_->ViewFor(kWidth, kHeight);
    picture_ = Quillfen::Gfx::Capture(*renderer_, kWidth, kHeight);
  }
  static void TearDownTestSuite() {
    renderer_.reset();
    game_.reset();
    GlFixture::TearDownTestSuite();
  }
  void SetUp() override {
    GlFixture::SetUp();
    ASSERT_TRUE(renderer_) << rendererError_;
  }

  static World& world() { return game_->world(); }
  static Vec3 Pixel(Vec3 worldPosition) { return view_.WorldToPixel(worldPosition); }
  static bool OnScreen(Vec3 p) {
    return p.z > 0 && p.x >= 0 && p.y >= 0 && p.x < kWidth && p.y < kHeight;
  }

  inline static std::unique_ptr<Quillfen::Game> game_;
  inline static std::unique_ptr<Quillfen::Gfx::Renderer> renderer_;
  inline static std::string rendererError_;
  inline static View view_;
  inline static Picture picture_;
};

TEST_F(LevelScreenshotTest, WorldThingsShowWhereTheyProjectTo) {
  GameObject* player = world().Find("Player");
  GameObject* pile = world().Find("AreaRed/Pile");
  ASSERT_TRUE(player && pile);
  ASSERT_GE(pile->childCount(), 5);
  struct Case {
    const char* what;
    Vec3 at;
    bool (*looks)(Rgba);
    int radius;
  };
  const Case cases[] = {
      {"the character's shirt", player->transform().position() + Vec3{0, 1.2f, 0}, Orange, 12},
      {"the middle of the pile", pile->GetChild(pile->childCount() / 2)->transform().position(),
       DominoRed, 12},
  };
  for (const Case& c : cases) {
    const Vec3 p = Pixel(c.at);
    ASSERT_TRUE(OnScreen(p)) << c.what << " projects off the screen to " << p.x << ", " << p.y;
    EXPECT_GE(CountPixels(picture_, p.x, p.y, c.radius, c.looks), 40) << c.what;
    // Far off on the open ground nothing looks like it.
    const Vec3 ground = Pixel({0, 0, -9.5f});
    EXPECT_EQ(CountPixels(picture_, ground.x, ground.y, c.radius, c.looks), 0) << c.what;
  }
}

TEST_F(LevelScreenshotTest, TheChainsEmptySlotsShowTheirKindsTintAndSymbol) {
  int shown = 0, tinted = 0, marked = 0;
  Rgba tint;
  for (SpriteRenderer* marker : world().FindObjectsOfType<SpriteRenderer>()) {
    if (marker->sprite != "SlotMarker") continue;
    const Vec3 p = Pixel(marker->transform().position());
    // Under the HUD a marker is seen through it.
    if (!OnScreen(p) || world().Get<UiInput>()->IsOverUi({p.x, p.y})) continue;
    ++shown;
    tint = marker->color;
    const float across = std::abs(Pixel(marker->transform().position() + Vec3{0.3f, 0, 0}).x - p.x);
    const int radius = std::max(4, static_cast<int>(across));
    if (CountPixels(picture_, p.x, p.y, radius, Near(marker->color, 0.06f)) >= 8) ++tinted;
    // The white symbol in the middle, inside its dark rim: nothing else on the marker or the
    // ground is either.
    const int middle = std::max(3, radius / 2);
    if (CountPixels(picture_, p.x, p.y, middle, White) >= 3 &&
        CountPixels(picture_, p.x, p.y, middle, Dark) >= 2)
      ++marked;
  }
  ASSERT_GE(shown, 6) << "the chain should be in view";
  EXPECT_EQ(tinted, shown);
  EXPECT_EQ(marked, shown);
  const Vec3 ground = Pixel({0, 0, -9.5f});
  EXPECT_EQ(CountPixels(picture_, ground.x, ground.y, 30, Near(tint, 0.06f)), 0);
  EXPECT_EQ(CountPixels(picture_, ground.x, ground.y, 30, White), 0);
  EXPECT_EQ(CountPixels(picture_, ground.x, ground.y, 30, Dark), 0);
}

TEST_F(LevelScreenshotTest, TheHudShowsTheLevelCaptionTheBalanceAndTheSlotsFilledInTheBar) {
  struct Case {
    const char* path;
    const char* text;
  };
  for (const Case& c :
       {Case{"Canvas/LevelCaption", "Level 1"}, Case{"Canvas/Currency/Amount", "0"},
        Case{"Canvas/Progress/Filled", "0/12"}, Case{"Canvas/Progress/Percent", "0%"}}) {
    GameObject* label = world().Find(c.path);
    ASSERT_TRUE(label) << c.path;
    ASSERT_EQ(label->GetComponent<Text>()->text, c.text);
    const Rect r = ScreenRectOf(*label);
    int white = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x)
        white += White(picture_.At(x, y));
    EXPECT_GE(white, 150) << c.path << " shows no text";
    // The label is text, not a white box.
    EXPECT_LT(white, static_cast<int>(r.width * r.height) / 2) << c.path;
  }
  // Both numbers sit inside the bar.
  const Rect bar = ScreenRectOf(*world().Find("Canvas/Progress"));
  for (const char* path : {"Canvas/Progress/Filled", "Canvas/Progress/Percent"}) {
    const Rect r = ScreenRectOf(*world().Find(path));
    EXPECT_TRUE(r.x >= bar.x && r.xMax() <= bar.xMax() && r.y >= bar.y && r.yMax() <= bar.yMax())
        << path;
  }
  const Rect coin = ScreenRectOf(*world().Find("Canvas/Currency/Icon"));
  EXPECT_GE(
      CountPixels(picture_, coin.Center().x, coin.Center().y, 10, Near({1, 0.82f, 0.2f, 1}, 0.12f)),
      100);
}

// A fresh game of its own, played frame by frame and drawn on request.
class PlayedScreenshotTest : public GlFixture {
 protected:
  void Boot(std::map<std::string, int, std::less<>> saved = {}) {
    game_ = BootGame(std::move(saved));
    std::string error;
    renderer_ = Quillfen::Gfx::Renderer::Create(game_->world(), {}, &error);
    ASSERT_TRUE(renderer_) << error;
  }
  void Frames(int n) { Play(*game_, *renderer_, n); }
  Picture Shot() { return Quillfen::Gfx::Capture(*renderer_, kWidth, kHeight); }
  World& world() { return game_->world(); }

  std::unique_ptr<Quillfen::Game> game_;
  std::unique_ptr<Quillfen::Gfx::Renderer> renderer_;
};

TEST_F(PlayedScreenshotTest, AHeldFingerShowsTheStickWhereItCameDownAndTheKnobUnderIt) {
  ASSERT_NO_FATAL_FAILURE(Boot());
  // Past the opening camera swings, a finger comes down below and right of the character and
  // drags up and to the right, beyond the stick's reach (135 px on a 1080 px wide screen).
  const Vec2 down{700, 600}, finger{900, 800};
  Frames(270);
  world().input().Press(0, down);
  Frames(2);
  world().input().Move(0, finger);
  Frames(28);
  const Picture picture = Shot();
  // The stick's base followed the finger so that the finger is at its rim.
  const Vec2 along = Normalized(finger - down);
  const Vec2 anchor = finger - along * 135;
  const Vec2 rimOpposite = anchor - along * 135 * 0.86f;
  EXPECT_GE(CountPixels(picture, finger.x, finger.y, 20, White), 300) << "no knob";
  EXPECT_GE(CountPixels(picture, rimOpposite.x, rimOpposite.y, 6, Pale), 20) << "no rim";
  EXPECT_EQ(CountPixels(picture, anchor.x, anchor.y, 20, Pale), 0) << "the base is see-through";

  world().input().Release(0, finger);
  Frames(1);
  EXPECT_LT(CountPixels(Shot(), finger.x, finger.y, 20, White), 10) << "the stick stays";
}

TEST_F(PlayedScreenshotTest, TheUpgradePanelShowsBothRowsWithTheirLevelsAndPrices) {
  ASSERT_NO_FATAL_FAILURE(Boot({{"onboardstep", 5}, {"hardCurrency", 10}}));
  Frames(72);
  GameObject* player = world().Find("Player");
  player->transform().SetPosition(world().Find("UpgradeArea")->transform().position());
  Frames(90);
  ASSERT_TRUE(world().Find("Canvas/UpgradePanel")->activeSelf());
  const Picture picture = Shot();
  auto count = [&](const std::string& path, bool (*looks)(Rgba)) {
    const Rect r = ScreenRectOf(*world().Find("Canvas/UpgradePanel/" + path));
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x)
        n += looks(picture.At(x, y));
    return n;
  };
  for (const char* row : {"Speed", "Capacity"}) {
    SCOPED_TRACE(row);
    const std::string at = row;
    EXPECT_GE(count(at + "/Name", Ink), 200) << "no row name";
    EXPECT_GE(count(at + "/Level", Ink), 100) << "no level";
    // Affordable: the button is green and its price is written on it in white.
    EXPECT_GE(count(at + "/Buy", ButtonGreen), 10000);
    EXPECT_GE(count(at + "/Buy/Price", White), 150) << "no price";
  }
  // The onboarding's hands point at the buttons without covering a price or its coin.
  for (const char* hand : {"HandSpeed", "HandCapacity"}) {
    const Rect h = ScreenRectOf(*world().Find(std::string("Canvas/HandCursors/") + hand));
    for (const char* part :
         {"Speed/Buy/Price", "Speed/Buy/Coin", "Capacity/Buy/Price", "Capacity/Buy/Coin"}) {
      const Rect r = ScreenRectOf(*world().Find(std::string("Canvas/UpgradePanel/") + part));
      const bool overlap = h.x < r.xMax() && r.x < h.xMax() && h.y < r.yMax() && r.y < h.yMax();
      EXPECT_FALSE(overlap) << hand << " covers " << part;
    }
  }
}

TEST_F(PlayedScreenshotTest, AFullStackShowsMaxOverIt) {
  ASSERT_NO_FATAL_FAILURE(Boot({{"onboardstep", 5}}));
  Frames(72);
  GameObject* player = world().Find("Player");
  player->transform().SetPosition(world().Find("AreaRed")->transform().position());
  Frames(90);
  // Off the pad, on open ground, the last domino landed on the stack.
  player->transform().SetPosition({-1, 0, -4});
  Frames(30);
  GameObject* sign = world().Find("Player/StackAnchor/FullSign");
  ASSERT_TRUE(sign->activeSelf());
  const Picture picture = Shot();
  const Vec3 at = renderer_->ViewFor(kWidth, kHeight).WorldToPixel(sign->transform().position());
  const auto signYellow = Near({1, 0.85f, 0.2f, 1}, 0.12f);
  EXPECT_GE(CountPixels(picture, at.x, at.y, 50, signYellow), 200) << "no MAX";
  sign->SetActive(false);
  player->GetComponent<Quillfen::StackModule::PlayerStackController>()->fullSign = {};
  Frames(1);
  EXPECT_LT(CountPixels(Shot(), at.x, at.y, 50, signYellow), 20) << "the yellow was the sign";
}

TEST_F(PlayedScreenshotTest, ConfettiFallsOverTheWholeToppleFromThePress) {
  ASSERT_NO_FATAL_FAILURE(Boot({{"onboardstep", 5}}));
  Frames(72);
  // Offered for no dominoes at all: the press plays only what the button itself does.
  auto* trigger = world().FindObjectOfType<LevelCompleteTrigger>(true);
  ASSERT_TRUE(trigger);
  trigger->SetDomino({}, 0.35f);
  Frames(1);
  const auto confetti = [](Rgba c) {
    return Near({0.3f, 0.6f, 1, 1}, 0.1f)(c) || Near({0.8f, 0.45f, 0.95f, 1}, 0.1f)(c) ||
           Near({1, 0.85f, 0.25f, 1}, 0.1f)(c);
  };
  const auto count = [&](const Picture& p) {
    return CountPixels(p, kWidth / 2.0f, kHeight / 2.0f, kHeight, confetti);
  };
  const int before = count(Shot());
  trigger->button->onClick.Invoke();
  int frame = 0;
  for (const float after : {0.3f, 1.3f, 2.8f}) {
    const int until = static_cast<int>(after * 60);
    Frames(until - frame);
    frame = until;
    EXPECT_GE(count(Shot()) - before, 400) << after << " s after the press";
  }
}

}  // namespace
