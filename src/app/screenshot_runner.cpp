#include "app/screenshot_runner.h"

#include "app/world_dump.h"
#include "gfx/capture.h"
#include "gfx/gl_window.h"
#include "gfx/renderer.h"
#include "platform/input/touch_script.h"

namespace Quillfen::App {

using namespace Platform;

namespace {
constexpr float kFrame = 1.0f / 60.0f;
constexpr long kDefaultFrame = 120;
}  // namespace

bool RunScreenshot(Game& game, const Options& options, std::string* error) {
  std::optional<TouchScript> script;
  if (!options.touchesPath.empty()) {
    script = TouchScript::Load(options.touchesPath, error);
    if (!script) return false;
  }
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
  world.input().SetScreenSize(options.screenWidth, options.screenHeight);
  const long frames = options.screenshotFrame.value_or(kDefaultFrame);
  for (long frame = 0; frame < frames; ++frame) {
    if (script) script->Feed(static_cast<double>(frame) / 60.0, world.input());
    game.Tick(kFrame);
    renderer->Update();
  }
  const Gfx::Picture picture = Gfx::Capture(*renderer, options.screenWidth, options.screenHeight);
  if (!Gfx::SavePng(picture, options.screenshotPath, error)) return false;

  return options.dumpPath.empty() || WriteWorldDump(world, options.dumpPath, error);
}

}  // namespace Quillfen::App
