#include "app/headless_runner.h"

#include <chrono>
#include <fstream>

#include "platform/content/asset_database.h"
#include "platform/input/touch_script.h"

namespace Quillfen::App {

using namespace Platform;

namespace {
constexpr float kFrame = 1.0f / 60.0f;
constexpr double kDefaultSeconds = 60;
}  // namespace

bool RunHeadless(Game& game, const Options& options, RunResult* result, std::string* error) {
  std::optional<TouchScript> script;
  if (!options.touchesPath.empty()) {
    script = TouchScript::Load(options.touchesPath, error);
    if (!script) return false;
  }
  long limit = static_cast<long>(kDefaultSeconds * 60);
  if (options.frames) limit = *options.frames;
  if (options.seconds) limit = static_cast<long>(*options.seconds * 60 + 0.5);

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  for (long frame = 0; frame < limit; ++frame) {
    if (script) script->Feed(static_cast<double>(frame) / 60.0, game.world().input());
    const auto before = Clock::now();
    game.Tick(kFrame);
    const double took = std::chrono::duration<double>(Clock::now() - before).count();
    if (took > result->slowestFrameSeconds) result->slowestFrameSeconds = took;
    result->frames = frame + 1;
  }
  result->wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  result->simulatedSeconds = static_cast<double>(result->frames) / 60.0;

  if (!options.dumpPath.empty()) {
    std::ofstream out(options.dumpPath);
    out << DumpWorld(game.world()).dump(2) << '\n';
    if (!out) {
      *error = options.dumpPath + ": cannot be written";
      return false;
    }
  }
  return true;
}

}  // namespace Quillfen::App
