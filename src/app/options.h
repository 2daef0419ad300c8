#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Quillfen::App {

struct ScreenSize {
  int width = 0;
  int height = 0;
};

// The phone screen a run plays on when --screen does not say (a window opens smaller).
inline constexpr ScreenSize kPhoneScreen{1080, 1920};

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  bool profile = false;        // headless: each frame phase's p50 and p99 at the end
  bool bot = false;            // the bot plays, through touches
  bool humanBot = false;       // ... as a sloppy person would (--bot human)
  std::optional<long> seed;    // the human-like bot's dice (default 1)
  std::optional<long> levels;  // stop once this many levels are completed
  std::optional<long> frames;
  std::optional<int> frameRate;  // the most frames a window draws a second
  std::optional<double> seconds;
  std::string dataDir;  // empty: the user's data folder
  bool printSave = false;
  std::string dumpPath;
  std::string touchesPath;
  std::string recordPath;
  std::string settingsPath;  // empty: the default file, when there is one
  std::string assetsDir;
  std::optional<ScreenSize> screen;  // the game's screen in pixels; a window's size
  std::string screenshotPath;
  std::optional<long> screenshotFrame;
  std::string language;       // the language a save that has none shows; empty: see Usage
  std::optional<long> level;  // play this level scene on a copy of the progress
  bool fresh = false;         // ... on an empty one
  std::string editScene;      // a level scene to look at and edit in the window
  bool validate = false;
  std::vector<std::string> validateLevels;  // level numbers or scene paths; none: every level

  ScreenSize screenOrPhone() const { return screen.value_or(kPhoneScreen); }
};

// Null and a message naming the bad argument when the command line
// is not one the game takes: an unknown option, a bad value, options that conflict or one
// without the option it needs.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error);
std::string Usage();
std::string Version();

}  // namespace Quillfen::App
