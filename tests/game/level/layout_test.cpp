#include <fmt/format.h>
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "domino/domino_chain_controller.h"
#include "game/game_fixture.h"
#include "level/level_controller.h"
#include "platform/camera/camera.h"
#include "platform/camera/camera_director.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/ui_rect.h"
#include "player/joystick_controller.h"
#include "player/player_controller.h"
#include "stack/player_stack_controller.h"

using namespace Platform;

namespace {

// Screens of phones held upright from 9:16 to 9:21, some with a notch and a home bar,
// tablets, and landscape windows and phones, in device pixels.
struct Screen {
  const char* name;
  int width, height;
  ScreenInsets insets;
};

const Screen kScreens[] = {
    {"9:16 window", 540, 960, {}},
    {"9:16 phone", 1080, 1920, {}},
    {"9:19.5 notched phone, 390x844 at 3", 1170, 2532, {0, 0, 141, 102}},
    {"9:20 phone, 360x800 at 2", 720, 1600, {0, 0, 48, 0}},
    {"9:21 phone", 1080, 2520, {0, 0, 90, 60}},
    {"3:4 tablet, 768x1024 at 2", 1536, 2048, {0, 0, 48, 40}},
    {"3:4 tablet at 1", 768, 1024, {}},
    {"landscape window", 1280, 720, {}},
    {"landscape full screen", 1920, 1080, {}},
    {"notched phone turned", 2532, 1170, {141, 141, 0, 63}},
};

bool Inside(const Rect& inner, const Rect& outer) {
  const float e = 0.5f;  // half a pixel of rounding
  return inner.x >= outer.x - e && inner.y >= outer.y - e && inner.xMax() <= outer.xMax() + e &&
         inner.yMax() <= outer.yMax() + e;
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

std::string Show(const Rect& r) {
  return fmt::format("({:.0f}, {:.0f}, {:.0f} x {:.0f})", r.x, r.y, r.width, r.height);
}

}  // namespace

// Whatever the shape of the screen, the HUD, the panels and the stick are whole, inside the
// safe area and clear of each other, and the chain being filled and the finale's chain are in
// view below the HUD.
class LayoutTest : public GameFixture {
 protected:
  void BootOn(const Screen& screen, int level) {
    Boot({{"onboardstep", 5}, {"level", level}}, screen.width, screen.height);
    world().input().SetSafeInsets(screen.insets);
    Seconds(1.2f);
  }
  Rect Safe(const Screen& s) {
    return {s.insets.left, s.insets.bottom, s.width - s.insets.left - s.insets.right,
            s.height - s.insets.top - s.insets.bottom};
  }
  Rect At(const std::string& path) {
    GameObject* go = Object(path);
    EXPECT_NE(go, nullptr) << path;
    return go ? ScreenRectOf(*go) : Rect{};
  }
  // Shows a panel as the game would, with its rows laid out.
  void Show(const std::string& path) {
    GameObject* go = Object(path);
    ASSERT_NE(go, nullptr) << path;
    go->SetActive(true);
    for (LayoutGroup* group : go->GetComponentsInChildren<LayoutGroup>()) group->Rebuild();
  }
  // Each path's rectangle inside the safe area and clear of every other one of the list.
  void ExpectWholeAndApart(const Screen& screen, const std::vector<std::string>& paths) {
    for (size_t i = 0; i < paths.size(); ++i) {
      const Rect r = At(paths[i]);
      EXPECT_TRUE(Inside(r, Safe(screen)))
          << paths[i] << " " << ::Show(r) << " is not inside " << ::Show(Safe(screen));
      for (size_t j = i + 1; j < paths.size(); ++j)
        EXPECT_FALSE(Overlap(r, At(paths[j]))) << paths[i] << " " << ::Show(r) << " overlaps "
                                               << paths[j] << " " << ::Show(At(paths[j]));
    }
  }
  // The chain's first and last slots on the screen, inside the safe area and below `ceiling`.
  void ExpectEndsInView(const Screen& screen, const std::string& chainName, float ceiling) {
    const Camera& camera = *Find<CameraDirector>()->GetComponent<Camera>();
    const auto& squares = Object(chainName)->GetComponent<DominoChainController>()->squares;
    ASSERT_FALSE(squares.empty());
    Rect view = Safe(screen);
    view.height = ceiling - view.y;
    for (const GameObject* end : {squares.front().get(), squares.back().get()}) {
      const Vec3 p = camera.WorldToScreenPoint(end->transform().position());
      EXPECT_GT(p.z, 0) << chainName << " " << end->name();
      EXPECT_TRUE(view.Contains({p.x, p.y})) << chainName << " " << end->name() << " at (" << p.x
                                             << ", " << p.y << ") is not in " << ::Show(view);
    }
  }
  GameObject& player() {
    return Find<Quillfen::ThirdPersonModule::PlayerController>()->gameObject();
  }
};

TEST_F(LayoutTest, TheHudPanelsAndStickAreWholeInsideTheSafeAreaAndApartOnEveryScreen) {
  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    BootOn(screen, 0);
    const std::vector<std::string> hud{"Canvas/Currency", "Canvas/LevelCaption", "Canvas/Progress"};
    ExpectWholeAndApart(screen, hud);
    for (const char* panel : {"Canvas/Notice", "Canvas/UpgradePanel", "FinishTrigger/Topple"}) {
      Show(panel);
      std::vector<std::string> paths = hud;
      paths.push_back(panel);
      ExpectWholeAndApart(screen, paths);
      Object(panel)->SetActive(false);
    }
    Show("FinishTrigger");
    Object("FinishTrigger")->SetActive(false);

    // The hands point at the buy buttons of the panel, wherever it stands.
    Show("Canvas/UpgradePanel");
    Show("Canvas/HandCursors");
    for (const char* row : {"Speed", "Capacity"}) {
      const Rect hand = At(fmt::format("Canvas/HandCursors/Hand{}", row));
      const Rect buy = At(fmt::format("Canvas/UpgradePanel/{}/Buy", row));
      EXPECT_TRUE(Overlap(hand, buy))
          << row << ": hand " << ::Show(hand) << ", button " << ::Show(buy);
      ExpectWholeAndApart(screen, {fmt::format("Canvas/UpgradePanel/{}/Buy", row)});
    }
    Object("Canvas/UpgradePanel")->SetActive(false);
    Object("Canvas/HandCursors")->SetActive(false);

    for (const char* panel : {"Canvas/LevelCompleted", "Canvas/LevelFailed"}) Show(panel);
    ExpectWholeAndApart(screen, {"Canvas/LevelCompleted/Panel"});
    ExpectWholeAndApart(screen, {"Canvas/LevelFailed/Title", "Canvas/LevelFailed/Retry"});
    // Their backdrops cover the whole screen, notch and all.
    EXPECT_TRUE(Inside({0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)},
                       At("Canvas/LevelCompleted")));

    // The stick's base fits a quarter of the screen either way.
    const auto& stick = *Find<Quillfen::JoystickModule::JoystickController>();
    EXPECT_LE(stick.jostickBigSize * 4, std::min(screen.width, screen.height));
    EXPECT_GT(stick.jostickBigSize - stick.jostickSmallSize, 0);
  }
}

TEST_F(LayoutTest, TheChainBeingFilledAndTheFinalesChainsHaveTheirEndsInViewOnEveryScreen) {
  struct Level {
    int index;
    const char* area;
    const char* chain;
  };
  // The first level's chain lies to the side of its area; the seventh's blue chain is a long
  // curve far from its area.
  for (const Level level : {Level{0, "AreaRed", "ChainRed"}, Level{6, "AreaBlue", "ChainBlue"}}) {
    for (const Screen& screen : kScreens) {
      SCOPED_TRACE(fmt::format("{}, level {}", screen.name, level.index));
      BootOn(screen, level.index);
      auto& stack = *Find<Quillfen::StackModule::PlayerStackController>();
      player().transform().SetPosition(Object(level.area)->transform().position());
      for (int i = 0; i < 240 && stack.StackedObjectsCount() < 2; ++i) Frames(1);
      ASSERT_EQ(stack.StackedObjectsCount(), 2);
      Seconds(3);
      const float hudBottom = At("Canvas/Progress").y;
      ExpectEndsInView(screen, level.chain, hudBottom);

      // The finale's camera shows every chain below the HUD.
      player().transform().SetPosition(
          Find<Quillfen::ThirdPersonModule::PlayerController>()->defaultPos);
      SetDominoes(1 << 20);
      Seconds(2);
      ASSERT_TRUE(Object("FinishTrigger")->activeSelf());
      ASSERT_EQ(Find<CameraDirector>()->ActiveVirtualCamera(),
                Find<LevelController>()->virtualCamera.get());
      for (const DominoChainController* chain : world().FindObjectsOfType<DominoChainController>())
        ExpectEndsInView(screen, chain->gameObject().name(), hudBottom);
    }
  }
}
