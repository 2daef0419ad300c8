#include "app/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "app/sound.h"
#include "app/world_dump.h"
#include "gfx/gl.h"
#include "gfx/gl_window.h"
#include "gfx/renderer.h"
#include "platform/input/touch_script.h"

namespace Quillfen::App {

using namespace Platform;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFramePeriod = 1.0 / 60.0;
// A stall (a dragged window, a breakpoint) must not become one huge step of the game.
constexpr double kLongestStep = 0.1;
constexpr int kMouseFinger = 0;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Turns SDL's mouse and finger events into the game's touches, in the game's pixel space:
// the drawable's pixels, counted from the bottom-left corner.
class Pointers {
 public:
  Pointers(const Gfx::GlWindow& window, Input& input) : window_(window), input_(input) {}

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
        mouseDown_ = true;
        input_.Press(kMouseFinger, FromPoints(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return;
        input_.Move(kMouseFinger, FromPoints(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
            !mouseDown_)
          return;
        mouseDown_ = false;
        input_.Release(kMouseFinger, FromPoints(e.button.x, e.button.y));
        break;
      case SDL_FINGERDOWN: {
        const int id = nextFinger_++;
        fingers_[e.tfinger.fingerId] = id;
        input_.Press(id, FromUnit(e.tfinger.x, e.tfinger.y));
        break;
      }
      case SDL_FINGERMOTION:
        if (const auto it = fingers_.find(e.tfinger.fingerId); it != fingers_.end())
          input_.Move(it->second, FromUnit(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERUP:
        if (const auto it = fingers_.find(e.tfinger.fingerId); it != fingers_.end()) {
          input_.Release(it->second, FromUnit(e.tfinger.x, e.tfinger.y));
          fingers_.erase(it);
        }
        break;
      default:
        break;
    }
  }

  // A finger held while the window loses focus would never be lifted.
  void CancelAll() {
    if (mouseDown_) input_.Cancel(kMouseFinger);
    mouseDown_ = false;
    for (const auto& [sdl, id] : fingers_) input_.Cancel(id);
    fingers_.clear();
  }

 private:
  Vec2 FromPoints(int x, int y) const {
    int pw = 1, ph = 1, dw = 1, dh = 1;
    window_.PointSize(&pw, &ph);
    window_.DrawableSize(&dw, &dh);
    const float sx = static_cast<float>(dw) / static_cast<float>(std::max(pw, 1));
    const float sy = static_cast<float>(dh) / static_cast<float>(std::max(ph, 1));
    return {(static_cast<float>(x) + 0.5f) * sx, (static_cast<float>(ph - y) - 0.5f) * sy};
  }
  Vec2 FromUnit(float x, float y) const {
    int dw = 1, dh = 1;
    window_.DrawableSize(&dw, &dh);
    return {x * static_cast<float>(dw), (1 - y) * static_cast<float>(dh)};
  }

  const Gfx::GlWindow& window_;
  Input& input_;
  bool mouseDown_ = false;
  std::map<SDL_FingerID, int> fingers_;
  int nextFinger_ = 1;
};

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t i = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(i, values.size() - 1)];
}

void PrintTimings(const std::vector<double>& cpu, const std::vector<double>& gpu, int width,
                  int height) {
  std::printf(
      "frames %zu at %dx%d: cpu ms p50 %.2f p95 %.2f p99 %.2f; gpu wait ms p50 %.2f "
      "p95 %.2f p99 %.2f\n",
      cpu.size(), width, height, Percentile(cpu, 0.5) * 1e3, Percentile(cpu, 0.95) * 1e3,
      Percentile(cpu, 0.99) * 1e3, Percentile(gpu, 0.5) * 1e3, Percentile(gpu, 0.95) * 1e3,
      Percentile(gpu, 0.99) * 1e3);
}

}  // namespace

bool RunWindow(Game& game, const Options& options, std::string* error) {
  std::optional<TouchScript> script;
  if (!options.touchesPath.empty()) {
    script = TouchScript::Load(options.touchesPath, error);
    if (!script) return false;
  }
  auto window = Gfx::GlWindow::Open({}, error);
  if (!window) return false;
  Gfx::RendererOptions look;
  if (window->SoftwareGl()) look.samples = 0;
  auto renderer = Gfx::Renderer::Create(game.world(), look, error);
  if (!renderer) return false;
  window->EnableVsync();
  std::string soundError;
  auto sound = Sound::Open(game.world(), &soundError);
  if (!sound) std::fprintf(stderr, "dominoes: no sound (%s)\n", soundError.c_str());

  World& world = game.world();
  Pointers pointers(*window, world.input());
  const bool measuring = options.frames.has_value();
  std::vector<double> cpu, gpu;
  bool minimised = false;
  float pausedTimeScale = 1;
  double played = 0;  // the game's unscaled seconds, the clock a touch script runs on
  int width = 0, height = 0;
  auto last = Clock::now();

  for (long frame = 0; !options.frames || frame < *options.frames; ++frame) {
    const auto start = Clock::now();
    bool quit = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) quit = true;
      if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        if (e.key.keysym.sym == SDLK_ESCAPE) quit = true;
        if (e.key.keysym.sym == SDLK_F11) {
          const bool full = SDL_GetWindowFlags(window->window()) & SDL_WINDOW_FULLSCREEN_DESKTOP;
          SDL_SetWindowFullscreen(window->window(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        if (e.key.keysym.sym == SDLK_m && sound) sound->SetMuted(!sound->muted());
      }
      if (e.type == SDL_WINDOWEVENT) {
        const Uint8 what = e.window.event;
        if (what == SDL_WINDOWEVENT_MINIMIZED && !minimised) {
          minimised = true;
          pausedTimeScale = world.time().timeScale;
          world.time().timeScale = 0;
          pointers.CancelAll();
        } else if ((what == SDL_WINDOWEVENT_RESTORED || what == SDL_WINDOWEVENT_MAXIMIZED ||
                    what == SDL_WINDOWEVENT_SHOWN) &&
                   minimised) {
          minimised = false;
          world.time().timeScale = pausedTimeScale;
        } else if (what == SDL_WINDOWEVENT_FOCUS_LOST) {
          pointers.CancelAll();
        }
      }
      pointers.Handle(e);
    }
    if (quit) break;

    const double step = std::min(Seconds(start - last), kLongestStep);
    last = start;
    window->DrawableSize(&width, &height);
    world.input().SetScreenSize(width, height);
    if (script) script->Feed(played, world.input());
    game.Tick(static_cast<float>(step));
    played += step;
    renderer->Update();
    if (sound) sound->Update();
    if (!minimised) renderer->Render(width, height);
    const auto issued = Clock::now();
    if (measuring) {
      glFinish();
      cpu.push_back(Seconds(issued - start));
      gpu.push_back(Seconds(Clock::now() - issued));
    }
    if (!minimised) {
      renderer->Present(0);
      window->Swap();
    }
    // Without a working vsync (or while minimised) the loop keeps to 60 frames a second.
    const double spent = Seconds(Clock::now() - start);
    if (spent < kFramePeriod - 0.001) SDL_Delay(static_cast<Uint32>((kFramePeriod - spent) * 1000));
  }
  if (measuring) PrintTimings(cpu, gpu, width, height);
  return options.dumpPath.empty() || WriteWorldDump(world, options.dumpPath, error);
}

}  // namespace Quillfen::App
