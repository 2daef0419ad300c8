#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Quillfen::App {

struct Options {
  bool help = false;
  bool headless = false;
  bool bot = false;            // the bot plays, through touches
  bool humanBot = false;       // ... as a sloppy person would (--bot human)
  unsigned seed = 1;           // the human-like bot's dice
  std::optional<long> levels;  // stop once this many levels are completed
  std::optional<long> frames;
  std::optional<double> seconds;
  std::string dataDir;  // empty: the user's data folder
  bool printSave = false;
  std::string dumpPath;
  std::string touchesPath;
  std::string recordPath;
  std::string settingsPath;
  std::string assetsDir;
  int screenWidth = 1080;
  int screenHeight = 1920;
  std::string screenshotPath;
  std::optional<long> screenshotFrame;
};

// Null and a message naming the bad argument.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error);
std::string Usage();

}  // namespace Quillfen::App
