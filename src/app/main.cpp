#include <fmt/format.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/headless_runner.h"
#include "app/level_editor.h"
#include "app/level_validator.h"
#include "app/options.h"
#include "app/screenshot_runner.h"
#include "app/window_host.h"
#include "core/save_keys.h"
#include "game/game.h"
#include "level/level_check.h"
#include "platform/log/excerpt.h"
#include "platform/save/data_dir.h"
#include "platform/save/sqlite_save_store.h"
#include "platform/services/build_settings.h"

using namespace Quillfen;

namespace {

// Exit statuses: a command line the game does not take, and a run that could not do what
// it was asked to.
constexpr int kUsageError = 2;
constexpr int kFailed = 1;

int Fail(const std::string& message, int status = kFailed) {
  std::fprintf(stderr, "dominoes: %s\n", Platform::ExcerptWords(message).c_str());
  return status;
}

std::string DefaultSettings(const std::string& assetsDir) {
  const std::filesystem::path path =
      std::filesystem::path(assetsDir).parent_path() / "config" / "build-settings.json";
  return std::filesystem::exists(path) ? path.string() : std::string();
}

// Reads without the folder's lock, so it also shows the progress of a game playing now.
int PrintSave(const std::string& dataDir) {
  std::vector<std::pair<std::string, int>> entries;
  std::string error;
  if (!Platform::SqliteSaveStore::Read(dataDir + "/save.db", &entries, &error)) {
    std::fprintf(stderr, "dominoes: %s\n", error.c_str());
    return 1;
  }
  for (const auto& [key, value] : entries) std::printf("%s=%d\n", key.c_str(), value);
  return 0;
}

// What the command line names must be there before anything plays: a run without its
// content or with settings it cannot read is not the run that was asked for.
bool CheckNamed(const App::Options& options, std::string* error) {
  std::error_code ignored;
  if (!options.assetsDir.empty() && !std::filesystem::is_directory(options.assetsDir, ignored)) {
    *error = "--assets " + options.assetsDir + ": no such folder";
    return false;
  }
  if (!options.settingsPath.empty()) {
    Platform::Log log;
    if (!Platform::BuildSettings::Load(options.settingsPath, log)) {
      *error = "--settings " + (log.Lines().empty() ? options.settingsPath : log.Lines()[0].text);
      return false;
    }
  }
  return true;
}

// The language a person's desktop is set to, as the C library reads it.
std::string SystemLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = std::getenv(name); value && *value) return value;
  return "";
}

// The throw-away data folder of a --level run, gone when the run ends.
class ScratchDir {
 public:
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  bool Make(std::string* error) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/dominoes-level.XXXXXX";
    if (!mkdtemp(pattern.data())) {
      *error = "no throw-away data folder can be made in " + pattern + ": " + std::strerror(errno);
      return false;
    }
    path_ = pattern;
    return true;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// --level N: the level's scene must be there, and the run plays on a copy of the person's
// progress (or on none, --fresh) in a throw-away folder, so nothing it does reaches their save.
bool PrepareLevelRun(const App::Options& options, GameOptions& game, ScratchDir& scratch,
                     std::string* error) {
  const int index = static_cast<int>(*options.level);
  const std::string file = game.assetsDir + "/" + LevelModule::LevelScenePath(index) + ".json";
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(file, ignored)) {
    *error = fmt::format("--level {}: there is no level {} ({} is missing)", index, index, file);
    return false;
  }
  std::vector<std::pair<std::string, int>> entries;
  if (!options.fresh && !game.dataDir.empty() &&
      !Platform::SqliteSaveStore::Read(game.dataDir + "/save.db", &entries, error)) {
    *error = "--level: the saved progress to play with cannot be read: " + *error +
             " (--fresh plays without it)";
    return false;
  }
  if (!scratch.Make(error)) return false;
  {
    Platform::Log log(false);
    auto copy = Platform::SqliteSaveStore::Open(scratch.path() + "/save.db", log);
    for (const auto& [key, value] : entries) copy->SetInt(key, value);
    copy->SetInt(Core::SaveKeys::kLevel, index);
  }
  game.dataDir = scratch.path();
  game.level = index;
  return true;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// D-Bus keeps its connection state for the life of the process by design (SDL opens it for the
// screensaver), so the leak checker of the sanitizer builds leaves it out.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

int main(int argc, char** argv) {
  std::string error;
  const auto options = App::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
  if (!options) return Fail(error + "\n(dominoes --help lists the options)", kUsageError);
  if (options->help) {
    std::fputs(App::Usage().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::printf("%s\n", App::Version().c_str());
    return 0;
  }

  GameOptions game;
  game.dataDir = options->dataDir.empty() ? Platform::DefaultDataDir() : options->dataDir;
  if (options->printSave) return PrintSave(game.dataDir);
  if (!CheckNamed(*options, &error)) return Fail(error);
  game.assetsDir = options->assetsDir.empty() ? DOMINOES_ASSETS_DIR : options->assetsDir;
  game.settingsPath =
      options->settingsPath.empty() ? DefaultSettings(game.assetsDir) : options->settingsPath;
  if (options->validate) {
    return App::ValidateLevels(game.assetsDir, options->validateLevels, stdout) ? 0 : kFailed;
  }
  if (!options->editScene.empty()) {
    if (!App::RunEditor(game.assetsDir, options->editScene, *options, &error)) return Fail(error);
    return 0;
  }
  ScratchDir scratch;
  if (options->level && !PrepareLevelRun(*options, game, scratch, &error)) return Fail(error);
  const App::ScreenSize screen = options->screenOrPhone();
  game.screenWidth = screen.width;
  game.screenHeight = screen.height;
  // Runs other than a person's window show the same words wherever they run.
  const bool window = !options->headless && options->screenshotPath.empty();
  game.systemLanguage = !options->language.empty() ? options->language
                        : window                   ? SystemLocale()
                                                   : std::string();

  // A second game on the same folder would overwrite this one's progress, so it does not
  // start. A folder that cannot be made cannot take a save either, and the store says so; one
  // whose lock file alone cannot be made (a folder in its place) still saves, unguarded.
  Platform::DataDirLock lock;
  const auto locked = game.dataDir.empty() ? Platform::DataDirLock::Result::Unavailable
                                           : lock.Acquire(game.dataDir, &error);
  if (locked == Platform::DataDirLock::Result::HeldByAnother) {
    std::fprintf(stderr, "dominoes: %s; close it first or give this one another --data-dir\n",
                 error.c_str());
    return 1;
  }
  std::error_code ignored;
  if (locked == Platform::DataDirLock::Result::Unavailable && !game.dataDir.empty() &&
      std::filesystem::is_directory(game.dataDir, ignored))
    std::fprintf(stderr, "dominoes: %s; a second game on this folder would not be kept out\n",
                 error.c_str());

  Game run(game);
  if (!options->screenshotPath.empty()) {
    if (!App::RunScreenshot(run, *options, &error)) return Fail(error);
    return 0;
  }
  if (!options->headless) {
    if (!App::RunWindow(run, *options, game.dataDir, &error)) return Fail(error);
    return 0;
  }
  App::RunResult result;
  if (!App::RunHeadless(run, *options, &result, &error)) return Fail(error);
  return 0;
}
