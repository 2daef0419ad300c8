#include "app/window_place.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/frame_pace.h"
#include "support/temp_dir.h"

namespace Quillfen::App {

void PrintTo(const WindowRect& r, std::ostream* os) {
  *os << r.width << "x" << r.height << " at (" << r.x << ", " << r.y << ")";
}

namespace {

// The usable part of a display under a task bar of 40 points along its bottom.
WindowRect Usable(int width, int height, int x = 0) { return {x, 0, width, height - 40}; }

TEST(WindowPlaceTest, AFreshWindowIsPortraitAndNineTenthsOfTheUsableHeightInTheMiddle) {
  struct Case {
    const char* name;
    WindowRect display;
    WindowRect window;
  };
  const Case cases[] = {
      // Where the old 540 x 960 window hung 76 points above the screen.
      {"a 1366x768 laptop", Usable(1366, 768), {499, 36, 368, 655}},
      {"a 1920x1080 monitor", Usable(1920, 1080), {696, 52, 527, 936}},
      {"a 3840x2160 monitor at full resolution", Usable(3840, 2160), {1383, 106, 1073, 1908}},
      {"a small 800x600 screen", Usable(800, 600), {258, 28, 284, 504}},
      // Below the minimum the window stays at the minimum, and never outgrows the display.
      {"a 640x480 screen", Usable(640, 480), {185, 0, 270, 440}},
      // A display turned upright is narrower than nine tenths of its height asks for.
      {"a monitor on its side", {0, 0, 1080, 1920}, {54, 96, 972, 1728}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowRect w = PlaceWindow({c.display}, std::nullopt);
    EXPECT_EQ(w, c.window);
    EXPECT_GE(w.x, c.display.x);
    EXPECT_GE(w.y, c.display.y);
    EXPECT_LE(w.x + w.width, c.display.x + c.display.width);
    EXPECT_LE(w.y + w.height, c.display.y + c.display.height);
  }
  EXPECT_EQ(MinimumWindow(Usable(1920, 1080)), (WindowRect{0, 0, 270, 480}));
  EXPECT_EQ(MinimumWindow(Usable(640, 480)), (WindowRect{0, 0, 270, 440}));
}

TEST(WindowPlaceTest, ARememberedWindowReopensWhereItWasAsFarAsItsDisplayAllows) {
  const std::vector<WindowRect> two{Usable(1920, 1080), Usable(1366, 768, 1920)};
  struct Case {
    const char* name;
    WindowRect remembered;
    WindowRect window;
  };
  const Case cases[] = {
      {"as it was", {100, 50, 600, 900}, {100, 50, 600, 900}},
      {"on the second display", {2100, 20, 400, 700}, {2100, 20, 400, 700}},
      {"taller than the second display now is", {2100, 0, 400, 1000}, {2100, 0, 400, 728}},
      {"half over the bottom edge", {100, 600, 500, 700}, {100, 340, 500, 700}},
      {"made smaller than the minimum by hand", {100, 50, 100, 100}, {100, 50, 270, 480}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlaceWindow(two, c.remembered), c.window);
  }
  // Left on a display that is gone: a fresh window on the primary one.
  EXPECT_EQ(PlaceWindow(two, WindowRect{5000, 100, 500, 900}), PlaceWindow(two, std::nullopt));
}

class WindowPlaceFileTest : public ::testing::Test {
 protected:
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  TempDir dir_;
  const std::string path_ = dir_ / "window.json";
};

TEST_F(WindowPlaceFileTest, APlaceSavedIsThePlaceLoadedAndNoFileIsNoPlaceWithoutAMessage) {
  std::string message;
  EXPECT_FALSE(LoadWindowPlace(path_, &message));
  EXPECT_EQ(message, "");
  std::string error;
  for (const WindowRect place : {WindowRect{-1200, 30, 540, 960}, WindowRect{0, 0, 1, 1}}) {
    ASSERT_TRUE(SaveWindowPlace(path_, place, &error)) << error;
    EXPECT_EQ(LoadWindowPlace(path_, &message), place);
    EXPECT_EQ(message, "");
  }
  EXPECT_EQ(dir_.Names(), (std::set<std::string>{"window.json"})) << "no file left beside it";
}

TEST_F(WindowPlaceFileTest, ADamagedFileIsIgnoredWithAMessageNamingItAndWhatIsWrong) {
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"cut short", R"({"x": 10, "y": 20, "wid)", "line 1, column"},
      {"not JSON at all", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "line 1, column"},
      {"a list", "[10, 20, 540, 960]", "expected an object"},
      {"a missing side", R"({"x": 10, "y": 20, "width": 540})", "/height: expected a whole number"},
      {"a side in words", R"({"x": "ten", "y": 20, "width": 540, "height": 960})",
       "/x: expected a whole number"},
      {"a fraction", R"({"x": 10, "y": 20, "width": 540.5, "height": 960})",
       "/width: expected a whole number"},
      {"no width", R"({"x": 10, "y": 20, "width": 0, "height": 960})",
       "/width: expected a whole number from 1"},
      {"beyond any desktop", R"({"x": 1e300, "y": 20, "width": 540, "height": 960})", "/x:"},
      {"past what a double holds", R"({"x": 1e400, "y": 20, "width": 540, "height": 960})",
       "line 1, column"},
      {"far too large", std::string(100000, ' ') + "{}", "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.text);
    std::string message;
    EXPECT_FALSE(LoadWindowPlace(path_, &message));
    EXPECT_NE(message.find(path_ + ": "), std::string::npos) << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
  }
}

TEST_F(WindowPlaceFileTest, APlaceThatCannotBeWrittenSaysSoAndKeepsTheOldOne) {
  std::string error;
  ASSERT_TRUE(SaveWindowPlace(path_, {1, 2, 300, 500}, &error));
  // A folder where the new file would be written stands in for a full or read-only disk.
  std::filesystem::create_directory(path_ + ".new");
  EXPECT_FALSE(SaveWindowPlace(path_, {9, 9, 900, 900}, &error));
  EXPECT_NE(error.find("window.json"), std::string::npos) << error;
  std::string message;
  EXPECT_EQ(LoadWindowPlace(path_, &message), (WindowRect{1, 2, 300, 500}));
}

// Frames offered by a display at `hertz` for a second, and how many a host keeping to `rate`
// draws of them.
int Drawn(double hertz, int rate) {
  FramePace pace;
  pace.SetRate(rate);
  int drawn = 0;
  for (int i = 0; i < static_cast<int>(hertz); ++i) drawn += pace.Due(i / hertz);
  return drawn;
}

TEST(FramePaceTest, AHostDrawsAtTheGamesRateWhateverTheDisplaysRate) {
  struct Case {
    double hertz;
    int rate, drawn;
  };
  const Case cases[] = {
      {60, 60, 60},
      {60, 30, 30},
      {120, 60, 60},
      {144, 60, 60},
      {144, 30, 30},
      {75, 60, 60},
      {30, 60, 30},   // a display slower than the rate draws every
                      // frame it has
      {240, 0, 240},  // no rate: every frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hertz) + " Hz, " + std::to_string(c.rate) + " a second");
    EXPECT_NEAR(Drawn(c.hertz, c.rate), c.drawn, 1);
  }
  // A host that waits by itself sleeps until the next frame is due, and after a stall starts
  // again rather than drawing a burst.
  FramePace pace;
  pace.SetRate(30);
  ASSERT_TRUE(pace.Due(0));
  EXPECT_NEAR(pace.Wait(0.01), 1.0 / 30 - 0.01, 1e-9);
  ASSERT_TRUE(pace.Due(5));
  EXPECT_FALSE(pace.Due(5.01));
  EXPECT_EQ(FrameRate(60, 0), 60);
  EXPECT_EQ(FrameRate(60, 30), 30);
  EXPECT_EQ(FrameRate(-1, 0), 60) << "until the game asks for a rate";
  EXPECT_EQ(FrameRate(30, 60), 30);
}

}  // namespace
}  // namespace Quillfen::App
