/*
 * Builds small user interfaces in a test world and checks where rectangles land on the screen, how
 * layout groups and sliders respond to changes, and which objects hear about touches. UiScene
 * supplies the world, the input subsystem and a journal; its touch helpers feed the world's input
 * and then tick one frame, in which the events are delivered. Listeners write a line each to the
 * journal, so a test can compare both which events came and in what order. Screen rectangles are
 * in pixels, with y growing upward from the bottom edge.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/ui_rect.h"

namespace Platform {

// Stands in the named namespace because GoogleTest finds PrintTo by argument-dependent lookup,
// which does not look into the unnamed namespace below. In there it would be ignored and failed
// rectangles would print in the default form.
void PrintTo(const Rect& r, std::ostream* os) {
  *os << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

bool Near(const Rect& a, const Rect& b) {
  // A thousandth of a pixel takes up the rounding from scaling and anchoring. The comparisons are
  // strict, and a NaN in either rectangle fails them.
  const float e = 1e-3f;
  return std::abs(a.x - b.x) < e && std::abs(a.y - b.y) < e && std::abs(a.width - b.width) < e &&
         std::abs(a.height - b.height) < e;
}

// Wraps Near as a matcher so that rectangles can be checked one by one inside ElementsAre.
MATCHER_P(RectNear, expected, "") { return Near(arg, expected); }

// A portrait screen at the canvas's reference size, so canvas units are pixels unless a test
// changes the screen.
class UiScene {
 public:
  // Runs after the members at the end of the class are built, so the input subsystem is already in
  // the world here. A test for another screen calls SetScreenSize again.
  UiScene() {
    world.CreateScene("Test");
    world.input().SetScreenSize(1080, 1920);
  }

  GameObject& MakeCanvas(const std::string& name) {
    GameObject& go = world.CreateObject(name);
    go.AddComponent<Canvas>();
    return go;
  }
  // Anchored at the parent's centre; position is the offset of the centre.
  UiRect& MakeRect(const std::string& name, GameObject& parent, Vec2 position, Vec2 size) {
    // With both anchors at one point sizeDelta is the size itself. Once a test spreads the
    // anchors, it is what gets added to the span between them: -20 leaves 10 units free on each
    // side when the pivot is in the middle.
    UiRect& rect = world.CreateObject(name, &parent).AddComponent<UiRect>();
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return rect;
  }
  // A button whose clicks, and the events of any trigger added later, go to the journal.
  Button& MakeButton(const std::string& name, GameObject& parent, Vec2 position, Vec2 size) {
    GameObject& go = MakeRect(name, parent, position, size).gameObject();
    go.AddComponent<Image>();
    Button& button = go.AddComponent<Button>();
    // The listener keeps its own copy of the name but just a pointer to the scene, whose journal
    // it writes to.
    button.onClick.AddListener([this, name] { journal.push_back("click " + name); });
    return button;
  }
  // Writes "tapped" for the trigger's click where the button writes "click", so the journal shows
  // which of the two components heard a tap.
  EventTrigger& AddTrigger(GameObject& go) {
    EventTrigger& trigger = go.AddComponent<EventTrigger>();
    const std::string name = go.name();
    trigger.AddListener(EventTriggerType::PointerDown, [this, name] { Note("down " + name); });
    trigger.AddListener(EventTriggerType::PointerUp, [this, name] { Note("up " + name); });
    trigger.AddListener(EventTriggerType::PointerClick, [this, name] { Note("tapped " + name); });
    return trigger;
  }
  void Note(std::string line) { journal.push_back(std::move(line)); }

  // Ticks right after feeding the touch, so a press and its release fall in separate frames and
  // the journal is up to date when the call returns.
  void Press(Vec2 p, int finger = 1) {
    world.input().Press(finger, p);
    Frame();
  }
  void Release(Vec2 p, int finger = 1) {
    world.input().Release(finger, p);
    Frame();
  }
  void Cancel(int finger = 1) {
    world.input().Cancel(finger);
    Frame();
  }
  void Tap(Vec2 p) {
    Press(p);
    Release(p);
  }
  void Frame() { world.Tick(1.0f / 60); }

  // Comes before the world, which is given a pointer to it, so that the log outlives it.
  Log log;
  World world{WorldContext{&log}};
  UiInput& ui = world.AddSubsystem<UiInput>(world);
  std::vector<std::string> journal;
};

// ---------------------------------------------------------------- canvas and rectangles

TEST(CanvasTest, ScalesByWidthHeightOrABlendOfBoth) {
  struct Case {
    int width, height;
    float match;
    float scale;
  };
  // Match 0 divides the width by 1080, match 1 the height by 1920: 2560 / 1920 is 4 / 3. The blend
  // multiplies instead of averaging: for 1920 x 1080 the factors are 16 / 9 and 0.5625, and
  // halfway between them on a logarithmic scale is exactly 1, where a plain mean would give 1.17.
  const Case cases[] = {
      {1080, 1920, 0, 1},       {540, 960, 0, 0.5f},      {1440, 2560, 1, 4.0f / 3},
      {1080, 2400, 0, 1},       {1080, 2400, 1, 1.25f},   {1920, 1080, 0, 16.0f / 9},
      {1920, 1080, 1, 0.5625f}, {1920, 1080, 0.5f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " match " +
                 std::to_string(c.match));
    UiScene scene;
    scene.world.input().SetScreenSize(c.width, c.height);
    Canvas& canvas = *scene.MakeCanvas("Canvas").GetComponent<Canvas>();
    canvas.matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-4f);
    // The canvas itself covers the whole screen in pixels, whatever its scale.
    EXPECT_TRUE(Near(ScreenRectOf(canvas.gameObject()),
                     {0, 0, static_cast<float>(c.width), static_cast<float>(c.height)}));
  }
}

TEST(CanvasTest, ExpandFitsTheWholeReferenceInsideTheSafeAreaOfAnyScreen) {
  struct Case {
    const char* name;
    int width, height;
    ScreenInsets insets;
    float scale;
  };
  // Expand takes the smaller of the two factors, measured on the safe area. For 1536 x 2048 these
  // are 1.42 by width and 1.07 by height, so height wins. The notch and home bar leave 1920 - 120
  // - 72 = 1728 pixels, a scale of 0.9. In the last row the 5000 is cut to 960, half the height,
  // which gives 0.5.
  const Case cases[] = {
      {"9:16 at half size", 540, 960, {}, 0.5f},
      {"9:21: by the width", 1080, 2520, {}, 1},
      {"3:4: by the height", 1536, 2048, {}, 2048.0f / 1920},
      {"landscape: by the height", 1920, 1080, {}, 0.5625f},
      {"a notch and a home bar take height", 1080, 1920, {0, 0, 120, 72}, 1728.0f / 1920},
      {"turned, the notch takes width", 1920, 1080, {100, 100, 0, 0}, 0.5625f},
      // Not a number or below zero is no inset; more than half the screen stops at the middle.
      {"bad insets", 1080, 1920, {-50, std::nanf(""), 5000, 0}, 960.0f / 1920},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiScene scene;
    scene.world.input().SetScreenSize(c.width, c.height);
    scene.world.input().SetSafeInsets(c.insets);
    Canvas& canvas = *scene.MakeCanvas("Canvas").GetComponent<Canvas>();
    canvas.screenMatchMode = ScreenMatchMode::Expand;
    EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-4f);
    // The safe rectangle is in canvas units, not pixels: 540 x 960 at scale 0.5 is again 1080 x
    // 1920. The small allowance below is for rounding in the factor's division.
    const Rect safe = canvas.safeRect();
    EXPECT_GE(safe.width + 1e-3f, 1080) << "the reference is wider than the safe area";
    EXPECT_GE(safe.height + 1e-3f, 1920) << "the reference is taller than the safe area";
  }
}

// The safe area runs from y 60 to 2060. The badge's top right corner lies 20 units inside it, at
// (1060, 2040), and the bar starts at 60 + 30 = 90. The bar stretches across the width alone and
// so keeps to the safe area, while the backdrop stretches both ways and covers the screen.
TEST(UiRectTest, ACanvasPlacesItsChildrenInTheSafeAreaAndItsBackdropsOverTheWholeScreen) {
  UiScene scene;
  // A phone with a notch of 100 pixels at the top and a home bar of 60 at the bottom.
  scene.world.input().SetScreenSize(1080, 2160);
  scene.world.input().SetSafeInsets({0, 0, 100, 60});
  GameObject& canvas = scene.MakeCanvas("Canvas");
  UiRect& badge = scene.MakeRect("Badge", canvas, {-20, -20}, {200, 100});
  badge.anchorMin = badge.anchorMax = badge.pivot = {1, 1};
  UiRect& bar = scene.MakeRect("Bar", canvas, {0, 30}, {0, 150});
  bar.anchorMin = {0, 0};
  bar.anchorMax = {1, 0};
  bar.pivot = {0.5f, 0};
  UiRect& backdrop = scene.MakeRect("Backdrop", canvas, {}, {});
  backdrop.anchorMin = {0, 0};
  backdrop.anchorMax = {1, 1};
  // Inside the backdrop, its children are placed in the whole screen.
  UiRect& footer = scene.MakeRect("Footer", backdrop.gameObject(), {0, 0}, {100, 100});
  // Anchors and pivot at the bottom centre put the footer on y 0, below the safe area, and centre
  // it at x 540 - 50 = 490.
  footer.anchorMin = footer.anchorMax = footer.pivot = {0.5f, 0};

  EXPECT_THAT(badge.ScreenRect(), RectNear(Rect{860, 1940, 200, 100}));
  EXPECT_THAT(bar.ScreenRect(), RectNear(Rect{0, 90, 1080, 150}));
  EXPECT_THAT(backdrop.ScreenRect(), RectNear(Rect{0, 0, 1080, 2160}));
  EXPECT_THAT(footer.ScreenRect(), RectNear(Rect{490, 0, 100, 100}));
  // Without insets nothing moves from where it was.
  scene.world.input().SetSafeInsets({});
  EXPECT_THAT(badge.ScreenRect(), RectNear(Rect{860, 2040, 200, 100}));
  EXPECT_THAT(bar.ScreenRect(), RectNear(Rect{0, 30, 1080, 150}));
}

TEST(UiRectTest, PlacesRectanglesThroughTheirParentsAndTheCanvasScale) {
  struct Case {
    int width, height;
    Rect badge, inset, punched, stretched;
  };
  // At half the reference size every rectangle is half as far from the corner and half as big.
  const Case cases[] = {
      {1080,
       1920,
       {860, 1800, 200, 100},
       {870, 1810, 180, 80},
       {660, 1700, 400, 200},
       {40, 30, 1000, 150}},
      {540, 960, {430, 900, 100, 50}, {435, 905, 90, 40}, {330, 850, 200, 100}, {20, 15, 500, 75}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    UiScene scene;
    scene.world.input().SetScreenSize(c.width, c.height);
    GameObject& canvas = scene.MakeCanvas("Canvas");
    // A badge in the top-right corner, 20 units in from both edges.
    auto topRight = [](UiRect& r) {
      r.anchorMin = r.anchorMax = r.pivot = {1, 1};
      r.anchoredPosition = {-20, -20};
      r.sizeDelta = {200, 100};
    };
    UiRect& badge = scene.MakeRect("Badge", canvas, {}, {});
    topRight(badge);
    // Stretched over the badge, 10 units in on every side.
    UiRect& inset = scene.MakeRect("Inset", badge.gameObject(), {}, {-20, -20});
    inset.anchorMin = {0, 0};
    inset.anchorMax = {1, 1};
    // The same badge scaled up twice: it grows about its pivot, the corner.
    UiRect& punched = scene.MakeRect("Punched", canvas, {}, {});
    topRight(punched);
    punched.transform().SetLocalScale({2, 2, 2});
    // A bar along the bottom; an object without a UiRect in between is passed through.
    GameObject& group = scene.world.CreateObject("Group", &canvas);
    // The bar's parent has no rectangle of its own, so its anchors must refer to the canvas above.
    UiRect& bar = scene.MakeRect("Bar", group, {0, 30}, {-80, 150});
    bar.anchorMin = {0, 0};
    bar.anchorMax = {1, 0};
    bar.pivot = {0.5f, 0};

    EXPECT_THAT(badge.ScreenRect(), RectNear(c.badge));
    EXPECT_THAT(inset.ScreenRect(), RectNear(c.inset));
    EXPECT_THAT(punched.ScreenRect(), RectNear(c.punched));
    EXPECT_THAT(bar.ScreenRect(), RectNear(c.stretched));
  }
}

// ---------------------------------------------------------------- layout

TEST(LayoutGroupTest, RebuildPlacesTheActiveChildrenAtOnce) {
  struct Case {
    const char* name;
    LayoutDirection direction;
    TextAnchor alignment;
    bool expandWidth, expandHeight;
    std::vector<Rect> rects;
  };
  // The group's content area runs from x 350 to 720 and from y 850 to 1080 on the screen.
  const Case cases[] = {
      {"column from the top left",
       LayoutDirection::Vertical,
       TextAnchor::UpperLeft,
       false,
       false,
       {{350, 1040, 50, 40}, {350, 975, 100, 60}, {350, 890, 150, 80}}},
      {"row at the bottom right",
       LayoutDirection::Horizontal,
       TextAnchor::LowerRight,
       false,
       false,
       {{410, 850, 50, 40}, {465, 850, 100, 60}, {570, 850, 150, 80}}},
      {"row sharing the width and filling the height",
       LayoutDirection::Horizontal,
       TextAnchor::MiddleCenter,
       true,
       true,
       {{350, 850, 120, 230}, {475, 850, 120, 230}, {600, 850, 120, 230}}},
      {"centred column filling the width",
       LayoutDirection::Vertical,
       TextAnchor::MiddleCenter,
       true,
       false,
       {{350, 1020, 370, 40}, {350, 955, 370, 60}, {350, 870, 370, 80}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiScene scene;
    GameObject& canvas = scene.MakeCanvas("Canvas");
    UiRect& panel = scene.MakeRect("Panel", canvas, {0, 0}, {400, 300});
    LayoutGroup& group = panel.gameObject().AddComponent<LayoutGroup>();
    group.direction = c.direction;
    group.childAlignment = c.alignment;
    group.childForceExpandWidth = c.expandWidth;
    group.childForceExpandHeight = c.expandHeight;
    group.spacing = 5;
    group.paddingLeft = 10;
    group.paddingRight = 20;
    group.paddingTop = 30;
    group.paddingBottom = 40;
    // Stretched anchors and odd pivots must not change where a child lands.
    UiRect& a = scene.MakeRect("A", panel.gameObject(), {123, 45}, {50, 40});
    a.pivot = {0, 0};
    // An inactive child gets neither room nor spacing; its huge size would push the others far
    // away if it did. The child without a UiRect further down is passed over in the same way.
    scene.MakeRect("Hidden", panel.gameObject(), {}, {999, 999}).gameObject().SetActive(false);
    UiRect& b = scene.MakeRect("B", panel.gameObject(), {-7, 9}, {100, 60});
    b.pivot = {1, 1};
    scene.world.CreateObject("NoRect", &panel.gameObject());
    // Spread over the 400 x 300 panel, this size works out as 150 x 80. The variable is called d
    // because c is the current case.
    UiRect& d = scene.MakeRect("C", panel.gameObject(), {}, {-250, -220});
    d.anchorMin = {0, 0};
    d.anchorMax = {1, 1};

    group.Rebuild();
    EXPECT_THAT((std::vector<Rect>{a.ScreenRect(), b.ScreenRect(), d.ScreenRect()}),
                ElementsAre(RectNear(c.rects[0]), RectNear(c.rects[1]), RectNear(c.rects[2])));
    // The first rebuild has already rewritten the children's placement, so the second one works
    // from its own output and must come to the same result.
    group.Rebuild();
    EXPECT_THAT(a.ScreenRect(), RectNear(c.rects[0])) << "a second rebuild moves nothing";
  }
}

TEST(LayoutGroupTest, ExpandedChildrenShareTheRowAgainWhenOneIsHidden) {
  UiScene scene;
  GameObject& canvas = scene.MakeCanvas("Canvas");
  UiRect& row = scene.MakeRect("Row", canvas, {0, 0}, {300, 100});
  LayoutGroup& group = row.gameObject().AddComponent<LayoutGroup>();
  group.direction = LayoutDirection::Horizontal;
  group.childForceExpandWidth = true;
  UiRect& a = scene.MakeRect("A", row.gameObject(), {}, {10, 100});
  UiRect& b = scene.MakeRect("B", row.gameObject(), {}, {10, 100});
  UiRect& c = scene.MakeRect("C", row.gameObject(), {}, {10, 100});
  // No Rebuild call here: the group must notice during the tick that its children changed. The row
  // spans x 390 to 690, so three children get 100 each, and two get 150 with B starting at 540.
  scene.Frame();
  EXPECT_NEAR(a.ScreenRect().width, 100, 1e-3f);
  c.gameObject().SetActive(false);
  scene.Frame();
  EXPECT_NEAR(a.ScreenRect().width, 150, 1e-3f);
  EXPECT_NEAR(b.ScreenRect().x, 540, 1e-3f);
  c.gameObject().SetActive(true);
  scene.Frame();
  EXPECT_NEAR(b.ScreenRect().width, 100, 1e-3f);
  EXPECT_NEAR(c.ScreenRect().x, 590, 1e-3f);
}

// Leaves the direction at its default, a column, and gives a height of 999 that fitting must
// replace. The box is 250 high with three children. Hiding C takes away its 80 and one gap of 10,
// leaving 160.
TEST(LayoutGroupTest, AGroupThatFitsItsLengthClosesUpAroundItsPivotWhenAChildIsHidden) {
  UiScene scene;
  GameObject& canvas = scene.MakeCanvas("Canvas");
  UiRect& box = scene.MakeRect("Box", canvas, {0, 0}, {300, 999});
  LayoutGroup& group = box.gameObject().AddComponent<LayoutGroup>();
  group.spacing = 10;
  group.paddingTop = 20;
  group.paddingBottom = 30;
  group.fitLength = true;
  scene.MakeRect("A", box.gameObject(), {}, {100, 40});
  UiRect& b = scene.MakeRect("B", box.gameObject(), {}, {100, 60});
  UiRect& c = scene.MakeRect("C", box.gameObject(), {}, {100, 80});
  scene.Frame();
  const Rect all = box.ScreenRect();
  EXPECT_NEAR(all.height, 20 + 40 + 10 + 60 + 10 + 80 + 30, 1e-3f);
  EXPECT_NEAR(c.ScreenRect().y, all.y + 30, 1e-3f) << "the padding below the last";
  c.gameObject().SetActive(false);
  scene.Frame();
  const Rect fewer = box.ScreenRect();
  EXPECT_NEAR(fewer.height, 20 + 40 + 10 + 60 + 30, 1e-3f);
  // The centre stays put because the pivot is in the middle: the box goes from 835..1085 to
  // 880..1040, moving both edges by 45.
  EXPECT_NEAR(fewer.y + fewer.height / 2, all.y + all.height / 2, 1e-3f);
  EXPECT_NEAR(b.ScreenRect().y, fewer.y + 30, 1e-3f);
  EXPECT_NEAR(fewer.width, 300, 1e-3f) << "across the column it keeps its size";
}

// ---------------------------------------------------------------- slider

TEST(SliderTest, KeepsItsValueInRangeAndItsFillImageOnTheNormalisedValue) {
  struct Case {
    float min, max;
    bool whole;
    float set;
    float value, fill;
  };
  // The fill is the value's share of the range: 2 in 0..8 is 0.25. A value outside is held at the
  // nearer end, so 12 becomes 8 and fills it completely. Whole numbers round 1.6 to 2 before the
  // share of 2 / 3 is taken. A range of no width fills 0 instead of dividing by zero.
  const Case cases[] = {
      {0, 1, false, 0.25f, 0.25f, 0.25f},
      {0, 8, false, 2, 2, 0.25f},
      {0, 8, false, 12, 8, 1},
      {2, 4, false, -5, 2, 0},
      {0, 3, true, 1.6f, 2, 2.0f / 3},
      {5, 5, false, 5, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max) + " set " +
                 std::to_string(c.set));
    UiScene scene;
    GameObject& go = scene.world.CreateObject("Slider");
    Slider& slider = go.AddComponent<Slider>();
    Image& fill = scene.world.CreateObject("Fill", &go).AddComponent<Image>();
    fill.fillMethod = FillMethod::Horizontal;
    slider.fillImage = &fill;
    slider.minValue = c.min;
    slider.maxValue = c.max;
    slider.wholeNumbers = c.whole;
    // The range has to be set first, since the value is fitted to it. The fill follows inside this
    // call; no frame runs before the checks.
    slider.SetValue(c.set);
    EXPECT_FLOAT_EQ(slider.value(), c.value);
    EXPECT_FLOAT_EQ(fill.fillAmount(), c.fill);
  }
}

TEST(SliderTest, ARangeChangedWithoutANewValueShowsByTheEndOfTheFrame) {
  UiScene scene;
  GameObject& go = scene.world.CreateObject("Slider");
  Slider& slider = go.AddComponent<Slider>();
  Image& fill = scene.world.CreateObject("Fill", &go).AddComponent<Image>();
  slider.fillImage = &fill;
  slider.maxValue = 10;
  slider.SetValue(5);
  slider.maxValue = 4;
  // Reading the value fits it to the present range, so 5 already reads as 4. The image is brought
  // up to date by the frame, from 5 / 10 to 4 / 4.
  EXPECT_FLOAT_EQ(slider.value(), 4);
  scene.Frame();
  EXPECT_FLOAT_EQ(fill.fillAmount(), 1);
}

// ---------------------------------------------------------------- pointer events

// Two overlapping buttons on one canvas: A from x 340 to 740, B (later, so in front) from 540
// to 940, both from y 860 to 1060. A has a trigger added at run time.
class PointerTest : public ::testing::Test {
 public:
  PointerTest()
      : canvas(scene.MakeCanvas("Canvas")),
        a(scene.MakeButton("A", canvas, {0, 0}, {400, 200})),
        b(scene.MakeButton("B", canvas, {200, 0}, {400, 200})) {
    // A frame runs before the trigger is added, so the tests also show that a trigger added to an
    // object already in use is heard.
    scene.Frame();
    scene.AddTrigger(a.gameObject());
  }

  // The points lie on A alone, on B alone, in the strip from x 540 to 740 that both cover, and
  // outside both buttons.
  static constexpr Vec2 kOnA{400, 960};
  static constexpr Vec2 kOnB{900, 960};
  static constexpr Vec2 kOnBoth{640, 960};
  static constexpr Vec2 kOff{100, 100};

  // Must stay first: members are built in this order, and the canvas and both buttons are created
  // through the scene.
  UiScene scene;
  GameObject& canvas;
  Button& a;
  Button& b;
};

TEST_F(PointerTest, ClicksOnlyWhenReleasedOverTheSameInteractableButton) {
  struct Case {
    const char* name;
    // Each step takes the fixture as its argument, so the table can be written down first and
    // played against the test object later.
    std::vector<std::function<void(PointerTest&)>> steps;
    std::vector<std::string> journal;
  };
  auto press = [](Vec2 p) { return [p](PointerTest& t) { t.scene.Press(p); }; };
  auto release = [](Vec2 p) { return [p](PointerTest& t) { t.scene.Release(p); }; };
  auto cancel = [](PointerTest& t) { t.scene.Cancel(); };
  auto disableA = [](PointerTest& t) { t.a.SetInteractable(false); };
  // The trigger hears down and up wherever the finger is lifted, but a tap just when that happens
  // over the object pressed. The button's click comes after the trigger's events and also needs
  // the button to be interactable, so disabling A removes "click A" and nothing else. B has no
  // trigger here, which leaves its click as the sole line.
  const std::vector<Case> cases = {
      {"tap", {press(kOnA), release(kOnA)}, {"down A", "up A", "tapped A", "click A"}},
      {"released off the button", {press(kOnA), release(kOff)}, {"down A", "up A"}},
      {"slid onto another button", {press(kOnA), release(kOnB)}, {"down A", "up A"}},
      {"disabled while held",
       {press(kOnA), disableA, release(kOnA)},
       {"down A", "up A", "tapped A"}},
      {"disabled before the press",
       {disableA, press(kOnA), release(kOnA)},
       {"down A", "up A", "tapped A"}},
      {"cancelled", {press(kOnA), cancel}, {"down A", "up A"}},
      {"pressed off the UI, released on it", {press(kOff), release(kOnA)}, {}},
      {"the front button wins where they overlap", {press(kOnBoth), release(kOnBoth)}, {"click B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Some cases leave A disabled, so each one starts by enabling it again.
    a.SetInteractable(true);
    scene.journal.clear();
    for (const auto& step : c.steps) step(*this);
    EXPECT_THAT(scene.journal, ElementsAreArray(c.journal));
  }
}

TEST_F(PointerTest, APressReachesTheButtonAndTriggerAboveTheTouchedGraphic) {
  // A label on B that catches touches itself.
  GameObject& label = scene.MakeRect("Label", b.gameObject(), {0, 0}, {100, 50}).gameObject();
  // Text lets touches through unless this is set, and the press would then land on B's own image,
  // proving nothing about the way up.
  label.AddComponent<Text>().raycastTarget = true;
  scene.AddTrigger(b.gameObject());
  // B's centre, 540 + 200, is also the centre of the label.
  scene.Tap({740, 960});
  EXPECT_THAT(scene.journal, ElementsAre("down B", "up B", "tapped B", "click B"));
}

TEST_F(PointerTest, ThePressedStateTintsTheButtonWhileAFingerHoldsIt) {
  scene.Press(kOnA);
  EXPECT_TRUE(a.pressed());
  EXPECT_EQ(a.tint(), a.pressedColor);
  EXPECT_FALSE(b.pressed());
  // Fed to the input without a tick, so the next frame sees the second finger go down and the
  // first one lift together. The button must stay pressed through that frame.
  scene.world.input().Press(2, kOnA);
  scene.Release(kOnA);
  EXPECT_TRUE(a.pressed()) << "the second finger still holds it";
  scene.Release(kOnA, 2);
  EXPECT_FALSE(a.pressed());
  EXPECT_EQ(a.tint(), a.normalColor);
  a.SetInteractable(false);
  scene.Press(kOnA);
  EXPECT_FALSE(a.pressed());
  EXPECT_EQ(a.tint(), a.disabledColor);
}

// The panel has an image but no button, so it swallows the tap on B without a journal line. "Over"
// spans x 390 to 490 and takes the tap at 400 that would otherwise reach A.
TEST_F(PointerTest, InactivePanelsAndDisabledCanvasesTakeNoTouches) {
  // A full-screen panel in front of both buttons, with a button of its own on top of A.
  UiRect& panel = scene.MakeRect("Panel", canvas, {}, {});
  panel.anchorMin = {0, 0};
  panel.anchorMax = {1, 1};
  panel.gameObject().AddComponent<Image>();
  scene.MakeButton("Over", panel.gameObject(), {-100, 0}, {100, 100});

  scene.Tap(kOnA);
  scene.Tap(kOnB);
  EXPECT_THAT(scene.journal, ElementsAre("click Over")) << "the panel covers B";
  scene.journal.clear();

  panel.gameObject().SetActive(false);
  scene.Tap(kOnA);
  EXPECT_THAT(scene.journal, ElementsAre("down A", "up A", "tapped A", "click A"));
  scene.journal.clear();

  // A disabled canvas drops out of the hit test itself, not just out of event delivery, so
  // IsOverUi reports nothing there either.
  canvas.GetComponent<Canvas>()->SetEnabled(false);
  scene.Tap(kOnA);
  EXPECT_THAT(scene.journal, IsEmpty());
  EXPECT_FALSE(scene.ui.IsOverUi(kOnA));
}

TEST_F(PointerTest, TheLaterCanvasIsInFront) {
  GameObject& overlay = scene.MakeCanvas("Overlay");
  // Spans x 390 to 490 and so lies over the point used for A, which would have written its own
  // lines had the first canvas been asked first.
  scene.MakeButton("Top", overlay, {-100, 0}, {100, 100});
  scene.Tap(kOnA);
  EXPECT_THAT(scene.journal, ElementsAre("click Top"));
}

TEST_F(PointerTest, APressIsAnsweredByPointerUpEvenWhenItsObjectWasHiddenMeanwhile) {
  scene.Press(kOnA);
  // No frame runs between hiding and release. The pointer up must still arrive, so that a listener
  // that started something on pointer down can end it, but neither a tap nor a click follows.
  a.gameObject().SetActive(false);
  scene.Release(kOnA);
  EXPECT_THAT(scene.journal, ElementsAre("down A", "up A"));
  a.gameObject().SetActive(true);
  EXPECT_FALSE(a.pressed());
}

TEST_F(PointerTest, IsOverUiSeesRaycastTargetsOnly) {
  // Centred at y 960 - 500 = 460, right under the point tested below, so that check fails if plain
  // text ever starts catching touches.
  GameObject& caption = scene.MakeRect("Caption", canvas, {0, -500}, {400, 100}).gameObject();
  caption.AddComponent<Text>().text = "Level 1";
  EXPECT_TRUE(scene.ui.IsOverUi(kOnA));
  EXPECT_EQ(scene.ui.RaycastTarget(kOnBoth), &b.gameObject());
  EXPECT_FALSE(scene.ui.IsOverUi({540, 460})) << "labels let touches through";
  EXPECT_FALSE(scene.ui.IsOverUi(kOff));
}

}  // namespace
}  // namespace Platform
