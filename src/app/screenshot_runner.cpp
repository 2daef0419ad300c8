/*
 * Runs the game for a fixed number of ticks without a visible window, then saves one picture and,
 * if asked, a world dump. Touches, window and renderer are opened before the first tick, so a
 * failure there ends the run early.
 */
#include "app/screenshot_runner.h"

#include "app/scene_failures.h"
#include "app/touch_feed.h"
#include "app/world_dump.h"
#include "gfx/capture.h"
#include "gfx/gl_window.h"
#include "gfx/renderer.h"

namespace Quillfen::App {

using namespace Platform;

namespace {
constexpr float kFrame = 1.0f / 60.0f;
constexpr long kDefaultFrame = 120;
}  // namespace

bool RunScreenshot(Game& game, const Options& options, std::string* error) {
  auto touches = TouchFeed::Open(game.world(), options, error);
  if (!touches) return false;
  // The picture's size comes from the capture call, so this small window does not limit it.
  Gfx::WindowOptions hidden;
  hidden.visible = false;
  hidden.resizable = false;
  hidden.width = 64;
  hidden.height = 64;
  auto window = Gfx::GlWindow::Open(hidden, error);
  if (!window) return false;
  auto renderer = Gfx::Renderer::Create(game.world(), {}, error);
  if (!renderer) return false;

  World& world = game.world();
  const ScreenSize screen = options.screenOrPhone();
  // Set before any tick because the touch log clamps positions to this size.
  world.input().SetScreenSize(screen.width, screen.height);
  SceneFailures failures(world);
  const long frames = options.screenshotFrame.value_or(kDefaultFrame);
  // With the default 120, ticks 0 to 119 run: two seconds of game time.
  for (long frame = 0; frame < frames; ++frame) {
    touches->BeforeTick(frame);
    game.Tick(kFrame);
    if (!failures.Check(error)) return false;
    renderer->Update();
  }
  const Gfx::Picture picture = Gfx::Capture(*renderer, screen.width, screen.height);
  if (!Gfx::SavePng(picture, options.screenshotPath, error)) return false;
  // Each tick's touches are written before the next one, so the last tick's are still waiting
  // here.
  if (!touches->Finish(error)) return false;

  return options.dumpPath.empty() || WriteWorldDump(world, options.dumpPath, error);
}

}  // namespace Quillfen::App
