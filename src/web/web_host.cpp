/*
 * Runs the game in a browser page: Open builds the host, and Frame then turns the display's
 * callbacks into game ticks and pictures. Start creates the parts in the order they need one
 * another, from the WebGL context and canvas size through the game, touch feed and renderer to
 * input, sound and saves. Frame converts elapsed time into a number of fixed ticks, runs each
 * between the touch feed's two hooks, draws once and lets the saves catch up. FollowCanvasSize
 * keeps the size that input, game and renderer share.
 */
#include "web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "gfx/gl.h"

namespace Quillfen::Web {

using namespace Platform;

namespace {

constexpr const char* kCanvas = "#canvas";

// The page's side lives in dominoes-pre.js.
EM_JS(void, PageFirstFrame, (), { Module.dominoesFirstFrame(); });
// env(safe-area-inset-*) in CSS pixels: left, right, top, bottom.
EM_JS(void, PageSafeInsets, (double* out), {
  var insets = Module.dominoesSafeInsets();
  for (var i = 0; i < 4; ++i) HEAPF64[(out >> 3) + i] = insets[i];
});

// Picks the nearest rank and does not interpolate: for ten values, p = 0.95 gives 0.95 * 9 + 0.5 =
// 9.05, so index 9, the largest. The vector is taken by value because sorting must not reorder the
// caller's timings. No values give 0.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t i = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(i, values.size() - 1)];
}

nlohmann::json Timings(const std::vector<double>& ms) {
  return {{"count", ms.size()},
          {"p50", Percentile(ms, 0.5)},
          {"p95", Percentile(ms, 0.95)},
          {"p99", Percentile(ms, 0.99)}};
}

const char* UseName(App::AreaView::Use use) {
  switch (use) {
    case App::AreaView::Use::Production:
      return "production";
    case App::AreaView::Use::Upgrade:
      return "upgrade";
    case App::AreaView::Use::Trash:
      return "trash";
  }
  return "";
}

}  // namespace

// When Start fails, the half-built host is destroyed here, so the destructor has to cope with
// members that were never created.
std::unique_ptr<WebHost> WebHost::Open(const WebOptions& options, std::string* error) {
  std::unique_ptr<WebHost> host(new WebHost());
  if (!host->Start(options, error)) return nullptr;
  return host;
}

bool WebHost::Start(const WebOptions& options, std::string* error) {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  // The renderer draws into buffers of its own, multisampled, and copies the result out.
  attributes.alpha = false;
  attributes.depth = false;
  attributes.stencil = false;
  attributes.antialias = false;
  context_ = emscripten_webgl_create_context(kCanvas, &attributes);
  if (context_ <= 0) {
    *error = "this browser has no WebGL2";
    return false;
  }
  emscripten_webgl_make_context_current(context_);
  // The game is created with this size and these insets, so they are measured first. There is no
  // input yet, and it gets its sizes further down.
  FollowCanvasSize();

  GameOptions game;
  game.assetsDir = "/assets";
  game.dataDir = "/data";
  game.screenWidth = width_;
  game.screenHeight = height_;
  game_ = std::make_unique<Game>(game);
  World& world = game_->world();
  world.input().SetSafeInsets(insets_);

  App::Options feed;
  feed.bot = options.bot;
  touches_ = App::TouchFeed::Open(world, feed, error);
  if (!touches_) return false;
  Gfx::RendererOptions look;
  look.samples = options.samples;
  renderer_ = Gfx::Renderer::Create(world, look, error);
  if (!renderer_) return false;

  frameRate_ = options.frameRate;
  input_ = std::make_unique<PageInput>(kCanvas, touches_->log());
  input_->SetSizes(cssWidth_, cssHeight_, width_, height_);
  sound_ = std::make_unique<PageSound>(world);
  // The callback keeps a bare pointer to the sound, so the input must be destroyed before it.
  input_->SetOnGesture([](void* sound) { static_cast<PageSound*>(sound)->Unlock(); }, sound_.get());
  saves_ = std::make_unique<PageSaves>(game_->save());
  eyes_ = std::make_unique<App::Eyes>(world);
  EmscriptenVisibilityChangeEvent visibility;
  // The callback below reports only changes, so the state at the start has to be asked for.
  if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS)
    hidden_ = visibility.hidden;
  // Registered only now because OnVisibility uses input_ without a check.
  emscripten_set_visibilitychange_callback(this, true, OnVisibility);
  last_ = emscripten_get_now();
  return true;
}

WebHost::~WebHost() {
  // The callback holds a pointer to this host, so it is removed before anything it uses.
  emscripten_set_visibilitychange_callback(nullptr, true, nullptr);
  // The input and the sound listen to what the game owns; they go first.
  input_.reset();
  sound_.reset();
  // The renderer goes while its WebGL context still exists.
  renderer_.reset();
  if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

EM_BOOL WebHost::OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
  auto& host = *static_cast<WebHost*>(self);
  host.hidden_ = e->hidden;
  if (host.hidden_) {
    // A finger on the screen when the page went away is never lifted in it.
    host.input_->CancelAll();
    // Frame returns before its save step while the page is hidden, so the write is made here.
    PageSaves::Flush();
  }
  return false;
}

void WebHost::FollowCanvasSize() {
  double css[2] = {0, 0};
  emscripten_get_element_css_size(kCanvas, &css[0], &css[1]);
  const double ratio = emscripten_get_device_pixel_ratio();
  // The drawing buffer follows device pixels: 393 CSS pixels at a ratio of 2.75 are 1080.75,
  // rounded to 1081. A collapsed canvas still counts as one pixel.
  const int width = std::max(1, static_cast<int>(std::lround(css[0] * ratio)));
  const int height = std::max(1, static_cast<int>(std::lround(css[1] * ratio)));
  // Read every frame, as the size is: a turn moves the notch, and a browser may change the
  // insets without a resize (a bar that hides, a window that leaves full screen).
  double insets[4] = {0, 0, 0, 0};
  PageSafeInsets(insets);
  const auto pixels = [ratio](double cssPixels) { return static_cast<float>(cssPixels * ratio); };
  insets_ = {pixels(insets[0]), pixels(insets[1]), pixels(insets[2]), pixels(insets[3])};
  cssWidth_ = css[0];
  cssHeight_ = css[1];
  // Setting a canvas's size clears it even when the size is the same, so this is done only on a
  // change.
  if (width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    emscripten_set_canvas_element_size(kCanvas, width_, height_);
  }
  if (input_) input_->SetSizes(cssWidth_, cssHeight_, width_, height_);
}

void WebHost::Frame() {
  const double now = emscripten_get_now();
  // A frame of the display's that is not drawn leaves its time to the next one.
  framePace_.SetRate(App::FrameRate(game_->world().time().targetFrameRate, frameRate_));
  // A hidden page skips the pacing test, so its calls still move last_ on and reach pace_.
  if (!hidden_ && !framePace_.Due(now / 1000)) return;
  // Measured from the last call that got this far, so the time of skipped calls is included.
  const double elapsed = (now - last_) / 1000.0;
  last_ = now;
  FollowCanvasSize();
  const int steps = pace_.Take(elapsed, hidden_);
  // Nothing ticks, draws or syncs while hidden, though the time has already been reported to
  // pace_.
  if (hidden_) return;

  World& world = game_->world();
  world.input().SetScreenSize(width_, height_);
  world.input().SetSafeInsets(insets_);
  // tick_ runs on across frames and is the number the touch feed sees, so it must rise by one with
  // each tick. With zero steps the frame is still drawn.
  for (int i = 0; i < steps; ++i, ++tick_) {
    const double start = emscripten_get_now();
    touches_->BeforeTick(tick_);
    game_->Tick(static_cast<float>(App::TickPace::kTick));
    touches_->AfterTick(tick_);
    tickMs_.push_back(emscripten_get_now() - start);
    // The effects and run cycles follow every step, however many a frame draws.
    renderer_->Update();
  }
  const double start = emscripten_get_now();
  renderer_->Render(width_, height_);
  renderer_->Present(0);
  // This covers the time spent issuing the drawing calls, not the time the graphics processor
  // takes to finish them.
  drawMs_.push_back(emscripten_get_now() - start);
  saves_->AfterFrame();
  if (frames_++ == 0) PageFirstFrame();
}

std::string WebHost::State(bool resetTimings) {
  const App::LevelView view = eyes_->Look();
  nlohmann::json areas = nlohmann::json::array();
  for (const App::AreaView& a : view.areas) {
    const App::Ground centre = a.volume.Centre();
    areas.push_back({{"use", UseName(a.use)}, {"centre", {centre.x, centre.y}}, {"pile", a.pile}});
  }
  nlohmann::json save = nlohmann::json::object();
  for (const auto& [key, value] : game_->save().All()) save[key] = value;
  nlohmann::json messages = nlohmann::json::array();
  // Only lines above or beside the Info level are reported, that is, whatever is not marked Info.
  for (const Log::Line& line : game_->log().Lines())
    if (line.level != Log::Level::Info) messages.push_back(line.text);
  const nlohmann::json state = {
      {"frames", frames_},
      {"ticks", tick_},
      {"touchEvents", touches_->log().events().size()},
      {"hidden", hidden_},
      {"frameRate", App::FrameRate(game_->world().time().targetFrameRate, frameRate_)},
      {"canvas", {width_, height_}},
      {"css", {cssWidth_, cssHeight_}},
      {"safeInsets", {insets_.left, insets_.right, insets_.top, insets_.bottom}},
      {"playable", view.playable},
      {"level", view.levelIndex},
      {"running", view.running},
      {"playing", view.playing},
      {"coins", view.balance},
      {"carried", view.carried.size()},
      {"capacity", view.capacity},
      {"onboardingStep", view.onboardingStep},
      {"player", {view.player.x, view.player.y}},
      {"areas", areas},
      {"slots", view.slots.size()},
      {"standing", view.dominoes.size()},
      {"falling", view.falling},
      {"fallen", view.fallen},
      {"save", save},
      {"messages", messages},
      {"tickMs", Timings(tickMs_)},
      {"drawMs", Timings(drawMs_)},
  };
  // Cleared after the text's values were gathered, so the call that resets still reports the
  // timings up to now.
  if (resetTimings) {
    tickMs_.clear();
    drawMs_.clear();
  }
  return state.dump();
}

}  // namespace Quillfen::Web
