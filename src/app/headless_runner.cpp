/*
 * Drives the game in a loop with a fixed time step and reports what was played and how long it
 * took. Each frame feeds touches, ticks the game, hands the timings to the level watch, prints
 * levels that became final and then checks for failures. Simulated time is counted in frames and
 * wall time comes from a steady clock, so a slow machine changes only the second. After the loop
 * the watch is closed before its records are copied and summed up.
 */
#include "app/headless_runner.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/preemptions.h"
#include "app/scene_failures.h"
#include "app/touch_feed.h"
#include "app/world_dump.h"

namespace Quillfen::App {

using namespace Platform;

namespace {
constexpr float kFrame = 1.0f / 60.0f;
constexpr double kDefaultSeconds = 60;
// A level that takes longer than this is taken as one the player cannot finish.
constexpr double kLevelSeconds = 600;

// A phase's p50 and p99 over the run, in ms, a line each.
void PrintProfile(std::array<std::vector<double>, World::kPhaseCount>& seconds) {
  auto at = [](std::vector<double>& values, double fraction) {
    // The index is cut down to a whole number: 11 samples give index 5 for p50 and 9 for p99. An
    // empty list would wrap `size() - 1`, which is why the caller skips it. The reordering by
    // nth_element does not disturb the second call, which accepts any order.
    const auto index =
        static_cast<std::ptrdiff_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + index, values.end());
    return values[static_cast<size_t>(index)] * 1000;
  };
  for (size_t phase = 0; phase < World::kPhaseCount; ++phase) {
    std::vector<double>& values = seconds[phase];
    if (values.empty()) continue;
    const double p50 = at(values, 0.5);
    const double p99 = at(values, 0.99);
    std::printf("phase %s: p50 %.4f ms, p99 %.4f ms\n", World::PhaseName(phase), p50, p99);
  }
  std::fflush(stdout);
}

}  // namespace

std::string FormatSlowestFrame(const LevelRecord& level) {
  const FrameCost& slowest = level.slowest;
  std::string phases;
  // Each entry ends in a comma and a space, so the list runs straight into "of which" in the line
  // below.
  for (size_t phase = 0; phase < World::kPhaseCount; ++phase)
    phases += fmt::format("{} {:.2f}, ", World::PhaseName(phase), slowest.phases[phase] * 1000);
  return fmt::format(
      "level {} slowest frame {:.2f} ms (its frame {}): {}of which start callbacks {:.2f}, "
      "physics steps {:.2f}, save commit {:.2f}; the level's slowest save commit {:.2f}{}",
      level.index, slowest.seconds * 1000, slowest.frame, phases, slowest.parts.starts * 1000,
      slowest.parts.steps * 1000, slowest.parts.commit * 1000, level.slowestCommitSeconds * 1000,
      slowest.switchedOut ? "; the scheduler switched the game out during it" : "");
}

// Level time is counted in frames, not measured: 3675 frames print as 61.25 s whatever the wall
// time was.
std::string FormatLevel(const LevelRecord& level) {
  return fmt::format(
      "level {}: {:.2f} s, dominoes {}, coins +{}, upgrades {} (-{}), wall {:.2f} s, slowest "
      "frame {:.2f} ms, {} knocked over before the finale",
      level.index, static_cast<double>(level.frames) / 60.0, level.toppled, level.earned,
      level.upgrades, level.spent, level.wallSeconds, level.slowestFrameSeconds * 1000,
      level.early);
}

bool RunHeadless(Game& game, const Options& options, RunResult* result, std::string* error) {
  World& world = game.world();
  auto touches = TouchFeed::Open(world, options, error);
  if (!touches) return false;
  // Later lines override earlier ones, so `seconds` wins over `frames`, which wins over `levels`.
  // The default is 3600 frames, and each level asked for allows 36000. Adding 0.5 rounds to the
  // nearest frame, so a product just under a whole number does not lose one.
  long limit = static_cast<long>(kDefaultSeconds * 60);
  if (options.levels) limit = static_cast<long>(*options.levels * kLevelSeconds * 60);
  if (options.frames) limit = *options.frames;
  if (options.seconds) limit = static_cast<long>(*options.seconds * 60 + 0.5);

  SceneFailures failures(world);
  std::string failure;  // the run stops on it, with what was played until then reported
  LevelWatch watch(world);
  const bool report = options.bot || options.levels;
  // A level's line is printed once its record is final.
  size_t printed = 0;
  // `printed` persists between calls, so calling this after every frame prints each record once.
  auto print = [&] {
    for (; report && printed < watch.records().size(); ++printed) {
      std::printf("%s\n", FormatLevel(watch.records()[printed]).c_str());
      if (options.profile)
        std::printf("%s\n", FormatSlowestFrame(watch.records()[printed]).c_str());
    }
    std::fflush(stdout);
  };

  if (report) {
    // Where the run starts from, as the store read it.
    std::string saved;
    for (const auto& [key, value] : game.save().All()) saved += fmt::format(" {}={}", key, value);
    std::printf("saved progress at the start:%s\n", saved.empty() ? " none" : saved.c_str());
  }

  std::array<std::vector<double>, World::kPhaseCount> phaseSeconds;
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  for (long frame = 0; frame < limit; ++frame) {
    const auto before = Clock::now();
    touches->BeforeTick(frame);
    // Read after the touches are fed, so only a switch during the tick itself marks the frame.
    const long preempted = Preemptions();
    const auto ticked = Clock::now();
    game.Tick(kFrame);
    const auto after = Clock::now();
    const bool switchedOut = Preemptions() != preempted;
    const double tick = std::chrono::duration<double>(after - ticked).count();
    if (options.profile)
      for (size_t phase = 0; phase < World::kPhaseCount; ++phase)
        phaseSeconds[phase].push_back(world.lastPhaseSeconds()[phase]);
    // Compares the tick alone; the watch is also given the longer time that includes feeding the
    // touches.
    if (tick > result->slowestFrameSeconds) result->slowestFrameSeconds = tick;
    // Set before either break below, so the frame that ends the run is counted.
    result->frames = frame + 1;
    watch.Observe(std::chrono::duration<double>(after - before).count(), tick, switchedOut);
    print();
    if (!failures.Check(&failure)) break;
    if (options.levels && watch.finished() >= *options.levels) break;
  }
  watch.Close();
  print();
  result->wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  result->simulatedSeconds = static_cast<double>(result->frames) / 60.0;
  result->levels = watch.records();

  if (report) {
    int toppled = 0, upgrades = 0;
    long long earned = 0, spent = 0;
    for (const LevelRecord& level : result->levels) {
      toppled += level.toppled;
      earned += level.earned;
      upgrades += level.upgrades;
      spent += level.spent;
    }
    std::printf(
        "played %zu levels in %.2f s (%ld frames), dominoes %d, coins +%lld, upgrades %d (-%lld), "
        "wall %.2f s, slowest frame %.2f ms\n",
        result->levels.size(), result->simulatedSeconds, result->frames, toppled, earned, upgrades,
        spent, result->wallSeconds, result->slowestFrameSeconds * 1000);
    std::fflush(stdout);
  }
  if (options.profile) PrintProfile(phaseSeconds);
  // A scene failure does not cut this short: the touches are finished and the dump is written
  // first, so both are there to look into it. An error from either of them returns at once and is
  // the one reported.
  if (!touches->Finish(error)) return false;
  if (!options.dumpPath.empty() && !WriteWorldDump(world, options.dumpPath, error)) return false;
  if (!failure.empty()) {
    *error = failure;
    return false;
  }
  // Without a number of levels, getting this far is success; with one, running into the frame
  // limit first leaves the verdict to the watch.
  return !options.levels || watch.Completed(*options.levels, error);
}

}  // namespace Quillfen::App
