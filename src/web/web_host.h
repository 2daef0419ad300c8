#pragma once

#include <emscripten/html5.h>

#include <memory>
#include <string>
#include <vector>

#include "app/bot/level_view.h"
#include "app/frame_pace.h"
#include "app/tick_pace.h"
#include "app/touch_feed.h"
#include "game/game.h"
#include "gfx/renderer.h"
#include "web/page_input.h"
#include "web/page_saves.h"
#include "web/page_sound.h"

namespace Quillfen::Web {

struct WebOptions {
  bool bot = false;   // the bot plays, through touches, as in the other hosts
  int samples = 4;    // the scene's multisampling
  int frameRate = 0;  // the most frames drawn a second; 0: as many as the game asks for
};

// The game in a browser page: the same Game, stepped 1/60 s at a time from real time as
// the desktop window does, with the same touch feed and log, drawn with WebGL2 into the
// page's canvas at its CSS size times the device's pixel ratio, with the screen's safe area
// (CSS env(safe-area-inset-*)) handed to the game. It draws at the game's target frame rate,
// skipping the display's frames between, and a hidden page draws nothing and stands the game
// still. Saves go to
// the data folder, which the page keeps in IndexedDB.
class WebHost {
 public:
  // Null and a message when there is no WebGL2 or the renderer cannot start.
  static std::unique_ptr<WebHost> Open(const WebOptions& options, std::string* error);
  ~WebHost();
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // One animation frame of the page.
  void Frame();
  // What the page may show and its tests read, as JSON: the level, the stack, the saved
  // progress, the canvas, the log's warnings and the CPU time of the ticks and the drawing
  // since the last call with `resetTimings`. Reads the game, never changes it.
  std::string State(bool resetTimings);

 private:
  WebHost() = default;
  bool Start(const WebOptions& options, std::string* error);
  static EM_BOOL OnVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);
  void FollowCanvasSize();

  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
  std::unique_ptr<Game> game_;
  std::unique_ptr<App::TouchFeed> touches_;
  std::unique_ptr<Gfx::Renderer> renderer_;
  std::unique_ptr<PageInput> input_;
  std::unique_ptr<PageSound> sound_;
  std::unique_ptr<PageSaves> saves_;
  std::unique_ptr<App::Eyes> eyes_;
  App::TickPace pace_;
  App::FramePace framePace_;
  int frameRate_ = 0;
  bool hidden_ = false;
  long tick_ = 0;
  long frames_ = 0;
  double last_ = 0;  // ms, the page's clock
  double cssWidth_ = 0, cssHeight_ = 0;
  Platform::ScreenInsets insets_;  // device pixels
  int width_ = 0, height_ = 0;
  // CPU time since the last reset: each tick, and each frame's drawing calls (what the GPU
  // then does is not in it).
  std::vector<double> tickMs_, drawMs_;
};

}  // namespace Quillfen::Web
