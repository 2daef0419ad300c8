/*
 * Runs the game in a window from opening to final report. RunWindow sets up the touch feed,
 * window, renderer and sound in that order, so a feed that cannot open ends the run before a
 * window appears. Each pass of its loop then waits for the frame to fall due, passes the current
 * sizes on, handles events, takes as many fixed game steps as the elapsed time calls for, and
 * draws once. After the loop the window's place, the remaining level lines, the timings, the
 * touches and the world dump are written, and only then is a scene failure reported.
 */
#include "app/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "app/frame_pace.h"
#include "app/headless_runner.h"
#include "app/level_watch.h"
#include "app/scene_failures.h"
#include "app/sound.h"
#include "app/tick_pace.h"
#include "app/touch_feed.h"
#include "app/window_events.h"
#include "app/window_place.h"
#include "app/world_dump.h"
#include "gfx/gl.h"
#include "gfx/gl_window.h"
#include "gfx/renderer.h"

namespace Quillfen::App {

using namespace Platform;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTick = TickPace::kTick;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Takes the value nearest to rank p after sorting its own copy, so the caller's list keeps its
// order. With 10 values p 0.5 gives 0.5 * 9 + 0.5 = 5, the sixth smallest. The early return for an
// empty list also keeps size() - 1 from wrapping round.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t i = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(i, values.size() - 1)];
}

void PrintTimings(const std::vector<double>& cpu, const std::vector<double>& gpu, long ticks,
                  int width, int height) {
  std::printf(
      "frames %zu (game steps %ld) at %dx%d: cpu ms p50 %.2f p95 %.2f p99 %.2f; gpu wait ms p50 "
      "%.2f "
      "p95 %.2f p99 %.2f\n",
      cpu.size(), ticks, width, height, Percentile(cpu, 0.5) * 1e3, Percentile(cpu, 0.95) * 1e3,
      Percentile(cpu, 0.99) * 1e3, Percentile(gpu, 0.5) * 1e3, Percentile(gpu, 0.95) * 1e3,
      Percentile(gpu, 0.99) * 1e3);
}

// The usable area of each display, the primary one first.
std::vector<WindowRect> UsableDisplays() {
  // A display whose bounds cannot be had, or are empty, is left out, so the list may come back
  // empty and callers must allow for that.
  std::vector<WindowRect> displays;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0)
      displays.push_back({r.x, r.y, r.w, r.h});
  }
  return displays;
}

// Where the window is while it is a window (not full screen, minimised or hidden).
std::optional<WindowRect> WindowedPlace(SDL_Window* window) {
  const Uint32 flags = SDL_GetWindowFlags(window);
  // SDL's desktop fullscreen flag contains the SDL_WINDOW_FULLSCREEN bit, so this test catches the
  // mode F11 switches to as well.
  if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))
    return std::nullopt;
  WindowRect place;
  SDL_GetWindowPosition(window, &place.x, &place.y);
  SDL_GetWindowSize(window, &place.width, &place.height);
  return place;
}

}  // namespace

bool RunWindow(Game& game, const Options& options, const std::string& dataDir, std::string* error) {
  World& world = game.world();
  auto touches = TouchFeed::Open(world, options, error);
  if (!touches) return false;
  Gfx::WindowOptions shape;
  shape.iconPath = DOMINOES_ICON_PATH;
  // A size asked for is the size given; otherwise the window fits its display and reopens
  // where it was left.
  std::string placeFile;
  if (options.screen) {
    shape.width = options.screen->width;
    shape.height = options.screen->height;
  } else {
    // The displays can be asked about only once SDL's video is running, which here is before the
    // window exists.
    if (!Gfx::GlWindow::StartVideo(error)) return false;
    std::optional<WindowRect> remembered;
    // placeFile stays empty without a data folder or with --screen, and an empty one means no
    // place is saved at the end either.
    if (!dataDir.empty()) {
      placeFile = dataDir + "/window.json";
      std::string message;
      remembered = LoadWindowPlace(placeFile, &message);
      if (!message.empty()) std::fprintf(stderr, "dominoes: %s\n", message.c_str());
    }
    const std::vector<WindowRect> displays = UsableDisplays();
    const WindowRect place = PlaceWindow(displays, remembered);
    const WindowRect least = MinimumWindow(displays.empty() ? place : displays.front());
    shape.x = place.x;
    shape.y = place.y;
    shape.width = place.width;
    shape.height = place.height;
    shape.minWidth = least.width;
    shape.minHeight = least.height;
  }
  auto window = Gfx::GlWindow::Open(shape, error);
  if (!window) {
    *error += "; --headless runs without one";
    return false;
  }
  Gfx::RendererOptions look;
  if (window->SoftwareGl()) look.samples = 0;
  auto renderer = Gfx::Renderer::Create(world, look, error);
  if (!renderer) return false;
  window->EnableVsync();
  std::string soundError;
  auto sound = Sound::Open(world, &soundError);
  // Sound is optional: the run goes on without it, and each later use checks the pointer.
  if (!sound) std::fprintf(stderr, "dominoes: no sound (%s)\n", soundError.c_str());

  WindowEvents events(touches->log());
  SceneFailures failures(world);
  LevelWatch watch(world);
  // Counts the records already printed, so print can be called every frame and writes each line
  // once.
  size_t printed = 0;
  auto print = [&] {
    for (; printed < watch.records().size(); ++printed)
      std::printf("%s\n", FormatLevel(watch.records()[printed]).c_str());
    std::fflush(stdout);
  };
  const bool measuring = options.frames.has_value();
  std::vector<double> cpu, gpu;
  long tick = 0;
  // --seconds counts game steps, --frames the frames shown.
  const long lastTick = options.seconds ? static_cast<long>(*options.seconds * 60 + 0.5) : -1;
  // With neither --seconds nor --levels this stays false, and the loop ends by quitting, by
  // --frames or by a scene failure.
  auto done = [&] {
    return (lastTick >= 0 && tick >= lastTick) ||
           (options.levels && watch.finished() >= *options.levels);
  };
  bool quit = false;
  std::string failure;
  TickPace pace;
  FramePace frames;
  // The last place seen while the window was an ordinary one, so that quitting from full screen
  // still saves where it was before.
  std::optional<WindowRect> lastPlace;
  int width = 0, height = 0, pointWidth = 0, pointHeight = 0;
  auto last = Clock::now();
  const auto begun = last;
  auto now = [&] { return Seconds(Clock::now() - begun); };

  for (long frame = 0; !done() && (!options.frames || frame < *options.frames); ++frame) {
    // Given no event to fill, SDL_WaitEventTimeout leaves what woke it in the queue, and the poll
    // loop below still gets it. The wait ends after 250 ms at the latest.
    if (events.minimised()) {
      // Nothing to draw and no time passing in the game: sleep until the window comes back.
      SDL_WaitEventTimeout(nullptr, 250);
    } else {
      // Keeps to the game's frame rate, when vsync does not already.
      frames.SetRate(FrameRate(world.time().targetFrameRate, options.frameRate.value_or(0)));
      // The cast rounds down, so a wait under a millisecond would become 0 and spin; at least 1 ms
      // is slept, and Due is asked again after each sleep.
      while (!frames.Due(now()))
        SDL_Delay(std::max<Uint32>(1, static_cast<Uint32>(frames.Wait(now()) * 1000)));
    }
    const auto start = Clock::now();
    window->DrawableSize(&width, &height);
    window->PointSize(&pointWidth, &pointHeight);
    events.SetSizes(pointWidth, pointHeight, width, height);
    // Before the events, which are brought onto this screen.
    world.input().SetScreenSize(width, height);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (events.Handle(e)) {
        case WindowEvents::Request::Quit:
          quit = true;
          break;
        case WindowEvents::Request::ToggleFullscreen: {
          const bool full = SDL_GetWindowFlags(window->window()) & SDL_WINDOW_FULLSCREEN_DESKTOP;
          SDL_SetWindowFullscreen(window->window(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
          break;
        }
        case WindowEvents::Request::ToggleMute:
          if (sound) sound->SetMuted(!sound->muted());
          break;
        case WindowEvents::Request::None:
          break;
      }
    }
    // Leaves before any further game step, so the frame in which quit was asked for changes
    // nothing in the game.
    if (quit) break;
    if (const auto place = WindowedPlace(window->window())) lastPlace = place;

    // Measured from the start of one frame to the start of the next, so it includes the previous
    // frame's drawing and this one's waiting.
    const double elapsed = Seconds(start - last);
    last = start;
    const int steps = pace.Take(elapsed, events.minimised());
    // done() is asked before every step, so a frame that owes several does not run past the tick
    // or level limit. When steps is 0 the body is skipped, and with it the division by steps:
    // 0.034 s over 2 steps gives each 0.017 s.
    for (int i = 0; i < steps && !done(); ++i, ++tick) {
      touches->BeforeTick(tick);
      const auto before = Clock::now();
      game.Tick(static_cast<float>(kTick));
      // The level's wall time is the real time played: this frame's share of it.
      watch.Observe(elapsed / steps, Seconds(Clock::now() - before));
      touches->AfterTick(tick);
      // The effects and run cycles follow every step, however many a frame draws.
      renderer->Update();
    }
    print();
    if (!failures.Check(&failure)) break;

    if (sound) sound->Update();
    // A minimised pass has handled its events and updated the sound, but draws nothing and adds no
    // timings.
    if (events.minimised()) continue;
    renderer->Render(width, height);
    const auto issued = Clock::now();
    if (measuring) {
      // Blocks until the GPU has done everything issued, which separates its time from the CPU's.
      // It is done only when measuring, as the wait would hold up ordinary frames.
      glFinish();
      cpu.push_back(Seconds(issued - start));
      gpu.push_back(Seconds(Clock::now() - issued));
    }
    renderer->Present(0);
    window->Swap();
  }
  if (!placeFile.empty() && lastPlace) {
    std::string saveError;
    if (!SaveWindowPlace(placeFile, *lastPlace, &saveError))
      std::fprintf(stderr, "dominoes: the window's place is not kept (%s)\n", saveError.c_str());
  }
  watch.Close();
  // Picks up any record added since the loop's last print.
  print();
  if (measuring) PrintTimings(cpu, gpu, tick, width, height);
  // The touches and the dump are written before the failure is looked at, so a run stopped by a
  // scene failure still leaves both behind.
  if (!touches->Finish(error)) return false;
  if (!options.dumpPath.empty() && !WriteWorldDump(world, options.dumpPath, error)) return false;
  if (!failure.empty()) {
    *error = failure;
    return false;
  }
  // A person who closes the window early chose to; a run that ran out first did not finish.
  return quit || !options.levels || watch.Completed(*options.levels, error);
}

}  // namespace Quillfen::App
