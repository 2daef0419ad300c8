/*
 * Shows one level in a window, reloads it when its files change, and lets the user pan, zoom,
 * reload and start the finale. With a screenshot path the same loop runs hidden for a set number
 * of frames, without polling or drawing, and one picture is saved at the end. The preview owns the
 * game while the renderer is bound to that game's world, so each loop pass compares the preview's
 * game with the one shown and rebuilds the renderer before ticking.
 */
#include "app/level_editor.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>

#include "app/level_preview.h"
#include "app/level_validator.h"
#include "gfx/capture.h"
#include "gfx/gl_window.h"
#include "gfx/renderer.h"
#include "platform/camera/camera.h"

namespace Quillfen::App {

using namespace Platform;

namespace {

using Clock = std::chrono::steady_clock;
// How often the files are looked at: a change shows within this and one load.
constexpr double kPollSeconds = 0.25;
constexpr double kTick = 1.0 / 60.0;

float FieldOfView(World& world) {
  const Camera* camera = world.FindObjectOfType<Camera>();
  return camera ? camera->fieldOfView : 60;
}

}  // namespace

bool RunEditor(const std::string& assetsDir, const std::string& text, const Options& options,
               std::string* error) {
  std::string scene;
  if (!LevelSceneOf(text, &scene, error)) {
    *error = "--edit: " + *error;
    return false;
  }
  Gfx::WindowOptions shape;
  shape.title = "Domino Rush: " + scene;
  shape.width = options.screen ? options.screen->width : 960;
  shape.height = options.screen ? options.screen->height : 960;
  const bool still = !options.screenshotPath.empty();
  if (still) shape.visible = false, shape.resizable = false;
  auto window = Gfx::GlWindow::Open(shape, error);
  if (!window) return false;
  int width = shape.width, height = shape.height;
  window->DrawableSize(&width, &height);
  // A picture keeps the size asked for, even where the window's drawable has a different number of
  // pixels.
  if (still) width = shape.width, height = shape.height;

  LevelPreview preview(assetsDir, scene, width, height);
  preview.Load();
  for (const std::string& p : preview.problems()) std::printf("%s\n", p.c_str());
  std::fflush(stdout);
  if (!preview.game()) {
    *error = scene + " cannot be shown: " +
             (preview.problems().empty() ? std::string("it did not load") : preview.problems()[0]);
    return false;
  }
  Gfx::RendererOptions look;
  if (window->SoftwareGl() || still) look.samples = 0;
  Game* shown = preview.game();
  auto renderer = Gfx::Renderer::Create(shown->world(), look, error);
  if (!renderer) return false;
  if (!still) window->EnableVsync();

  bool dragging = false;
  auto lastPoll = Clock::now();
  // A picture is taken after 120 frames unless told otherwise; in the window, -1 means to run
  // until the user quits.
  const long frames = still ? options.screenshotFrame.value_or(120) : options.frames.value_or(-1);
  for (long frame = 0; frames < 0 || frame < frames; ++frame) {
    const auto start = Clock::now();
    if (!still) window->DrawableSize(&width, &height);
    preview.SetScreen(width, height);
    SDL_Event e;
    bool quit = false;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)) {
        quit = true;
      } else if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_f) {
        preview.StartFinale();
      } else if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_r) {
        preview.Load();
      } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.which != SDL_TOUCH_MOUSEID) {
        dragging = true;
      } else if (e.type == SDL_MOUSEBUTTONUP) {
        dragging = false;
      } else if (e.type == SDL_MOUSEMOTION && dragging && e.motion.which != SDL_TOUCH_MOUSEID) {
        int points = 0, ignored = 0;
        // Mouse motion comes in window points, so the height passed with it is in points too, not
        // in drawable pixels.
        window->PointSize(&ignored, &points);
        preview.camera().Pan(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel),
                             static_cast<float>(points), FieldOfView(preview.game()->world()));
      } else if (e.type == SDL_MOUSEWHEEL) {
        // Each notch multiplies, so zooming in and back out returns to the start: two notches give
        // 1.3225, one notch back about 0.87.
        preview.camera().Zoom(std::pow(1.15f, static_cast<float>(e.wheel.y)));
      } else if (e.type == SDL_MULTIGESTURE && e.mgesture.numFingers == 2) {
        preview.camera().Zoom(1 + e.mgesture.dDist * 4);
      } else if (e.type == SDL_FINGERMOTION && SDL_GetNumTouchFingers(e.tfinger.touchId) == 1) {
        // Finger motion is a fraction of the window: 0.1 across a width of 960 is 96 pixels. Only
        // a lone finger pans, which leaves two for the pinch above.
        preview.camera().Pan(e.tfinger.dx * static_cast<float>(width),
                             e.tfinger.dy * static_cast<float>(height), static_cast<float>(height),
                             FieldOfView(preview.game()->world()));
      }
    }
    if (quit) break;

    if (!still && std::chrono::duration<double>(start - lastPoll).count() >= kPollSeconds) {
      lastPoll = start;
      if (preview.Poll()) {
        std::printf("%s: %s in %.0f ms\n", scene.c_str(),
                    preview.problems().empty() ? "reloaded" : "reloaded with problems",
                    preview.lastLoadSeconds() * 1000);
        for (const std::string& p : preview.problems()) std::printf("  %s\n", p.c_str());
        std::fflush(stdout);
      }
    }
    // Both a poll and the R key can swap the game. The old renderer refers to the old world, so it
    // must be gone before DropReplaced, and the new one is created after that.
    if (preview.game() != shown) {
      shown = preview.game();
      renderer.reset();
      preview.DropReplaced();
      renderer = Gfx::Renderer::Create(shown->world(), look, error);
      if (!renderer) return false;
    }
    preview.Tick();
    renderer->Update();
    // Hidden frames only advance the level and the renderer's state; the capture after the loop
    // takes the last one.
    if (still) continue;
    renderer->Render(width, height);
    renderer->Present(0);
    window->Swap();
    const double spent = std::chrono::duration<double>(Clock::now() - start).count();
    // Sleeps off what is left of the tick, so a display faster than 60 Hz does not speed up the
    // loop. With 5 ms spent it waits 11 ms, the fraction being cut off; a remainder of 1 ms or
    // less is not slept.
    if (spent < kTick - 0.001) SDL_Delay(static_cast<Uint32>((kTick - spent) * 1000));
  }
  if (still) {
    const Gfx::Picture picture = Gfx::Capture(*renderer, width, height);
    return Gfx::SavePng(picture, options.screenshotPath, error);
  }
  return true;
}

}  // namespace Quillfen::App
