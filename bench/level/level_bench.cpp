// What a level of N standing dominoes costs: the game's own Domino and Slot
// templates in one chain, seated the way a landing seats them, next to the
// first level of the real game; then TOPPLE on the trigger domino and the
// chain reaction through the game's contact events, one World::Tick of 1/60 s a
// frame. Each case runs in a process of its own, so that its peak memory is
// its own. The unload is the frame that destroys the chain; "next" is the one
// after, in whose physics step the records of what was destroyed go.
//
// A frame in which the scheduler took the processor away (an involuntary context switch of
// this thread) is left out of the idle and reaction spreads and counted instead: on a loaded
// machine such a frame lasts the scheduler's tick, 4 or 8 ms, whatever the game did in it.
// Shorter stalls of the machine's own (an interrupt, the host taking the virtual processor) are
// not counted anywhere; with --repeat K each case runs in K processes of its own, and a frame's
// time is its lowest in the K runs of the same frames: what the level made it. The other figures
// are then the median of the K runs.
//
//   level_bench                         every layout and count, a table
//   level_bench --layout row --count N  one case, one line
//   level_bench --layout row --count N --draw F
//                                       and F idle frames drawn in a window: the CPU time
//                                       of each (tick, building and issuing the drawing) and
//                                       the wait for the GL to finish it, percentiles
//   ... --draw F --in-view              with the player moved to the chain's first place
//                                       (a spiral's middle), so the camera shows the
//                                       dominoes around it instead of the first level
//   ... --draw F --shot FILE            and the last drawn frame as a PNG, to compare
//                                       pictures of one view between builds
//   level_bench --repeat K ...          each case K times over, as above
// A drawn case also gives the CPU time of each of the renderer's passes, p50/p99: what a
// change to one of them buys.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/preemptions.h"
#include "core/player_stack_object.h"
#include "domino/domino_asset.h"
#include "domino/domino_chain_controller.h"
#include "domino/domino_controller.h"
#include "domino/domino_slot_controller.h"
#include "domino/seat_domino.h"
#include "game/game.h"
#include "gfx/capture.h"
#include "gfx/gl.h"
#include "gfx/gl_window.h"
#include "gfx/renderer.h"
#include "level/level_controller.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite_shape.h"
#include "platform/save/save_store.h"
#include "platform/scene/world.h"
#include "player/player_controller.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace Platform;
using Quillfen::App::Preemptions;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kStep = 0.6f;     // the chord between neighbours in the game's chains
constexpr float kTurnGap = 1.0f;  // between the turns of the spiral
constexpr int kIdleFrames = 300;  // measured, once the standing dominoes have gone to sleep
constexpr int kSettleFrames = 150;
constexpr int kReactionFrames = 600;  // at most; short chains end sooner

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct Spread {
  double median = 0, p95 = 0, p99 = 0, max = 0;
};

Spread Percentiles(std::vector<double> ms) {
  Spread s;
  if (ms.empty()) return s;
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) {
    return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))];
  };
  s.median = at(0.5);
  s.p95 = at(0.95);
  s.p99 = at(0.99);
  s.max = ms.back();
  return s;
}

// Places kStep apart along a row or an outward spiral, on the ground plane.
std::vector<Vec3> Places(const std::string& layout, int count) {
  std::vector<Vec3> out;
  out.reserve(static_cast<size_t>(count));
  if (layout == "row") {
    for (int i = 0; i < count; ++i) out.push_back({0, 0, kStep * static_cast<float>(i)});
    return out;
  }
  double theta = 0;
  const double r0 = 3;
  const double perTurn = kTurnGap / (2 * M_PI);
  for (int i = 0; i < count; ++i) {
    const double r = r0 + perTurn * theta;
    out.push_back(
        {static_cast<float>(r * std::cos(theta)), 0, static_cast<float>(r * std::sin(theta))});
    theta += kStep / r;
  }
  return out;
}

// A frame the scheduler took the processor away in: no time of the game's.
constexpr double kPreempted = -1;

struct Result {
  double build = 0, fill = 0, firstFrame = 0, unload = 0, afterUnload = 0, teardown = 0;
  double fell = 0;
  double bootRss = 0, peakRss = 0;
  // Each measured frame's ms in order, kPreempted where switched out.
  std::vector<double> idle, reaction;
  Spread drawCpu, drawWait;
  std::array<Spread, Quillfen::Gfx::Renderer::kPassCount> drawPasses;
};

// The single figures of a run, in the order a run hands them to the process that repeats it.
constexpr double Result::*kFigures[] = {&Result::build,  &Result::fill,        &Result::firstFrame,
                                        &Result::unload, &Result::afterUnload, &Result::teardown,
                                        &Result::fell,   &Result::bootRss,     &Result::peakRss};

int PreemptedFrames(const std::vector<double>& frames) {
  return static_cast<int>(std::count(frames.begin(), frames.end(), kPreempted));
}

Spread FrameSpread(const std::vector<double>& frames) {
  std::vector<double> kept;
  for (double ms : frames)
    if (ms != kPreempted) kept.push_back(ms);
  return Percentiles(std::move(kept));
}

// Idle frames of the standing level drawn in a window as the game draws them.
bool DrawFrames(Quillfen::Game& game, int frames, const std::string& shot, Result& r) {
  std::string error;
  Quillfen::Gfx::WindowOptions shape;
  auto window = Quillfen::Gfx::GlWindow::Open(shape, &error);
  if (!window) {
    std::fprintf(stderr, "level_bench: no window (%s)\n", error.c_str());
    return false;
  }
  Quillfen::Gfx::RendererOptions look;
  if (window->SoftwareGl()) look.samples = 0;
  auto renderer = Quillfen::Gfx::Renderer::Create(game.world(), look, &error);
  if (!renderer) {
    std::fprintf(stderr, "level_bench: no renderer (%s)\n", error.c_str());
    return false;
  }
  std::vector<double> cpu, wait;
  std::array<std::vector<double>, Quillfen::Gfx::Renderer::kPassCount> passes;
  for (int i = 0; i < frames; ++i) {
    const Clock::time_point start = Clock::now();
    int width = 0, height = 0;
    window->DrawableSize(&width, &height);
    game.world().input().SetScreenSize(width, height);
    game.Tick(kFrame);
    renderer->Update();
    renderer->Render(width, height);
    const Clock::time_point issued = Clock::now();
    glFinish();
    cpu.push_back(Ms(issued - start));
    wait.push_back(Ms(Clock::now() - issued));
    for (size_t p = 0; p < passes.size(); ++p)
      passes[p].push_back(renderer->lastPassSeconds()[p] * 1000);
    renderer->Present(0);
    window->Swap();
  }
  r.drawCpu = Percentiles(cpu);
  r.drawWait = Percentiles(wait);
  for (size_t p = 0; p < passes.size(); ++p) r.drawPasses[p] = Percentiles(passes[p]);
  if (!shot.empty()) {
    int width = 0, height = 0;
    window->DrawableSize(&width, &height);
    if (!Quillfen::Gfx::SavePng(Quillfen::Gfx::Capture(*renderer, width, height), shot, &error)) {
      std::fprintf(stderr, "level_bench: %s\n", error.c_str());
      return false;
    }
  }
  renderer.reset();
  return true;
}

Result RunCase(const std::string& layout, int count, int drawFrames, bool inView,
               const std::string& shot) {
  Result r;
  Quillfen::GameOptions options;
  options.assetsDir = DOMINOES_SOURCE_DIR "/assets";
  options.echoLog = false;
  auto game = std::make_unique<Quillfen::Game>(options, std::make_unique<MemorySaveStore>());
  for (int i = 0; i < 72; ++i) game->Tick(kFrame);  // the start scene, the main scene, level 0
  World& world = game->world();
  r.bootRss = PeakRssMb();

  GameObject* slotSample = game->assets().Template("Prefabs/Slot", nullptr);
  GameObject* dominoSample = game->assets().Template("Prefabs/Domino", nullptr);
  auto* kind = game->assets().Asset<DominoAsset>("Dominoes/Red", nullptr);
  if (!slotSample || !dominoSample || !kind) {
    std::fprintf(stderr,
                 "level_bench: the Domino and Slot templates or Dominoes/Red are missing\n");
    std::exit(1);
  }
  const std::vector<Vec3> places = Places(layout, count);

  // A chain beside the first level, well clear of its player, with its ground;
  // its own layout runs empty in its first frame, then it gets its slots as a
  // chain's layout makes them.
  Vec3 lo = places.front(), hi = places.front();
  for (const Vec3& p : places) {
    lo = Min(lo, p);
    hi = Max(hi, p);
  }
  const Vec3 origin{80 - lo.x, 0, 0};
  // Found before the chain is built, so the search is not counted as filling.
  LevelController* level = world.FindObjectOfType<LevelController>();
  const Clock::time_point buildStart = Clock::now();
  GameObject& ground = world.CreateObject("BenchGround");
  ground.transform().SetPosition(origin + (lo + hi) * 0.5f + Vec3{0, -0.5f, 0});
  ground.AddComponent<BoxCollider>().SetSize(hi - lo + Vec3{4, 1, 4});
  GameObject& root = world.CreateObject("BenchChain");
  root.transform().SetPosition(origin);
  auto& chain = root.AddComponent<DominoChainController>();
  chain.useSpline = false;
  chain.dominoAsset = kind;
  chain.squareSample = slotSample;
  chain.dominoSample = dominoSample;
  world.CreateObject("Curve", &root).AddComponent<SpriteShape>();
  world.CreateObject("HandPlaced", &root);
  GameObject& generated = world.CreateObject("Generated", &root);
  game->Tick(kFrame);
  for (size_t i = 0; i < places.size(); ++i) {
    // Each faces the one before it, as the game's hand-placed chains do.
    const Vec3 toward =
        i > 0 ? places[i - 1] : places[i] * 2.0f - places[std::min<size_t>(1, places.size() - 1)];
    const Vec3 d = toward - places[i];
    const Quat rotation = Euler({0, std::atan2(d.x, d.z) * 57.29578f, 0});
    GameObject& slotObject =
        world.Instantiate(*slotSample, origin + places[i], rotation, &generated);
    auto* slot = slotObject.GetComponent<DominoSlotController>();
    slot->dominoAsset = kind;
    slot->dominoRotation = rotation;
    slot->isTrigger = i + 1 == places.size();
    chain.squares.push_back(&slotObject);
  }
  const Clock::time_point fillStart = Clock::now();
  for (const auto& square : std::vector<Ref<GameObject>>(chain.squares)) {
    Quillfen::SeatDomino(world, *dominoSample, *square);
  }
  // The level's monitor watches this chain too, as it would a chain of its own.
  if (level) {
    level->dominoChainControllers.push_back(&chain);
    chain.levelController = level;
  }
  const Clock::time_point filled = Clock::now();
  r.build = Ms(fillStart - buildStart);
  r.fill = Ms(filled - fillStart);
  game->Tick(kFrame);
  r.firstFrame = Ms(Clock::now() - filled);

  // One frame's time into `into`, or kPreempted if the thread was switched out during it.
  auto timed = [&](auto&& run, std::vector<double>& into) {
    const long before = Preemptions();
    const Clock::time_point t0 = Clock::now();
    run();
    const double ms = Ms(Clock::now() - t0);
    into.push_back(Preemptions() != before ? kPreempted : ms);
  };
  auto tick = [&] { game->Tick(kFrame); };
  for (int i = 0; i < kSettleFrames; ++i) tick();
  for (int i = 0; i < kIdleFrames; ++i) timed(tick, r.idle);
  if (inView) {
    // A spiral starts 3 from its middle, out of every domino's reach; the camera follows
    // the player there over the settling frames.
    if (auto* player = world.FindObjectOfType<Quillfen::ThirdPersonModule::PlayerController>())
      player->transform().SetPosition(origin + (layout == "row" ? Vec3{2, 0, 0} : Vec3{}));
    for (int i = 0; i < 240; ++i) game->Tick(kFrame);
  }
  if (drawFrames > 0 && !DrawFrames(*game, drawFrames, shot, r)) std::exit(1);

  DominoController* trigger = chain.dominos.back().get();
  timed(
      [&] {
        trigger->DropDomino(Vec3::Zero(), 0.7f);
        tick();
      },
      r.reaction);
  while (r.reaction.size() < kReactionFrames && chain.anyDroppingDomino()) timed(tick, r.reaction);
  r.fell = chain.settedAndDroppedDominoCount;

  const Clock::time_point unloadStart = Clock::now();
  world.Destroy(root);
  world.Destroy(ground);
  game->Tick(kFrame);
  r.unload = Ms(Clock::now() - unloadStart);
  // The physics lets go of what was destroyed at its next step.
  const Clock::time_point nextStart = Clock::now();
  tick();
  r.afterUnload = Ms(Clock::now() - nextStart);
  r.peakRss = PeakRssMb();
  const Clock::time_point teardownStart = Clock::now();
  game.reset();
  r.teardown = Ms(Clock::now() - teardownStart);
  return r;
}

void PrintHeader() {
  std::printf("%-6s %7s | %9s %9s %8s | %-22s | %-22s %6s | %9s %8s %9s | %8s %8s | %s\n", "layout",
              "N", "build ms", "fill ms", "1st ms", "idle ms med/p99/max",
              "reaction ms med/p99/max", "fell", "unload ms", "next ms", "teardn ms", "peak MB",
              "boot MB", "preempted idle/reaction");
}

void PrintLine(const std::string& layout, int count, const Result& r) {
  const Spread idle = FrameSpread(r.idle), reaction = FrameSpread(r.reaction);
  std::printf(
      "%-6s %7d | %9.1f %9.1f %8.2f | %6.3f %6.3f %8.3f | %6.3f %6.3f %8.3f %6.0f | %9.1f %8.2f "
      "%9.1f | %8.1f %8.1f | %d/%d\n",
      layout.c_str(), count, r.build, r.fill, r.firstFrame, idle.median, idle.p99, idle.max,
      reaction.median, reaction.p99, reaction.max, r.fell, r.unload, r.afterUnload, r.teardown,
      r.peakRss, r.bootRss, PreemptedFrames(r.idle), PreemptedFrames(r.reaction));
  std::fflush(stdout);
}

// What a run hands to the process repeating it, on one line: its figures, then its idle and
// its reaction frames, each list led by its length.
void EmitRun(const Result& r) {
  for (auto figure : kFigures) std::printf("%.17g ", r.*figure);
  for (const std::vector<double>* frames : {&r.idle, &r.reaction}) {
    std::printf("%zu", frames->size());
    for (double ms : *frames) std::printf(" %.17g", ms);
    std::printf(" ");
  }
  std::printf("\n");
  std::fflush(stdout);
}

bool ParseRun(const std::string& line, Result& r) {
  const char* at = line.c_str();
  char* end = nullptr;
  auto next = [&](double& into) {
    into = std::strtod(at, &end);
    if (end == at) return false;
    at = end;
    return true;
  };
  for (auto figure : kFigures)
    if (!next(r.*figure)) return false;
  for (std::vector<double>* frames : {&r.idle, &r.reaction}) {
    double size = 0;
    if (!next(size)) return false;
    frames->resize(static_cast<size_t>(size));
    for (double& ms : *frames)
      if (!next(ms)) return false;
  }
  return true;
}

// K runs of the same case as one: each frame at its lowest of the runs (a frame switched out in
// every run stays so), each figure the runs' median.
Result Combine(const std::vector<Result>& runs) {
  Result out;
  for (auto figure : kFigures) {
    std::vector<double> values;
    for (const Result& r : runs) values.push_back(r.*figure);
    out.*figure = Percentiles(values).median;
  }
  for (auto frames : {&Result::idle, &Result::reaction}) {
    size_t shortest = (runs.front().*frames).size();
    for (const Result& r : runs) shortest = std::min(shortest, (r.*frames).size());
    for (size_t i = 0; i < shortest; ++i) {
      double lowest = kPreempted;
      for (const Result& r : runs) {
        const double ms = (r.*frames)[i];
        if (ms != kPreempted && (lowest == kPreempted || ms < lowest)) lowest = ms;
      }
      (out.*frames).push_back(lowest);
    }
  }
  return out;
}

// Runs `argv` (a case of this program with --emit) and reads the run it hands back.
bool SpawnRun(const char* self, std::vector<std::string> args, Result& r) {
  args.insert(args.begin(), self);
  args.push_back("--emit");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    std::perror("level_bench: pipe");
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  std::string text;
  char chunk[65536];
  for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) text.append(chunk, n);
  close(pipeEnds[0]);
  if (spawned != 0) {
    std::fprintf(stderr, "level_bench: posix_spawn: %s\n", std::strerror(spawned));
    return false;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  if (!ParseRun(text, r)) {
    std::fprintf(stderr, "level_bench: a run handed back no figures\n");
    return false;
  }
  return true;
}

// One case K times over, each run in a process of its own, as one line.
bool RunRepeated(const char* self, const std::string& layout, int count, int repeat) {
  std::vector<Result> runs(static_cast<size_t>(repeat));
  for (Result& r : runs)
    if (!SpawnRun(self, {"--layout", layout, "--count", std::to_string(count)}, r)) return false;
  PrintLine(layout, count, Combine(runs));
  return true;
}

int RunAll(const char* self, const std::vector<int>& counts, int repeat) {
  PrintHeader();
  for (const char* layout : {"row", "spiral"})
    for (int count : counts)
      if (!RunRepeated(self, layout, count, repeat)) return 1;
  return 0;
}

std::vector<int> ParseCounts(const std::string& list) {
  std::vector<int> out;
  size_t at = 0;
  while (at < list.size()) {
    const size_t comma = list.find(',', at);
    out.push_back(std::atoi(list.substr(at, comma - at).c_str()));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string layout;
  int count = 0;
  int draw = 0;
  bool inView = false;
  std::string shot;
  int repeat = 1;
  bool emit = false;
  std::vector<int> counts = {100, 1000, 10000, 20000, 100000};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--layout" && i + 1 < argc) {
      layout = argv[++i];
    } else if (arg == "--count" && i + 1 < argc) {
      count = std::atoi(argv[++i]);
    } else if (arg == "--counts" && i + 1 < argc) {
      counts = ParseCounts(argv[++i]);
    } else if (arg == "--draw" && i + 1 < argc) {
      draw = std::atoi(argv[++i]);
    } else if (arg == "--in-view") {
      inView = true;
    } else if (arg == "--shot" && i + 1 < argc) {
      shot = argv[++i];
    } else if (arg == "--repeat" && i + 1 < argc) {
      repeat = std::atoi(argv[++i]);
    } else if (arg == "--emit") {
      emit = true;
    } else {
      std::fprintf(stderr,
                   "usage: level_bench [--repeat K] [--counts N,N...] | [--repeat K] --layout "
                   "row|spiral --count N | --layout row|spiral --count N --draw FRAMES "
                   "[--in-view] [--shot FILE]\n");
      return 2;
    }
  }
  if (repeat < 1 || (repeat > 1 && draw > 0)) {
    std::fprintf(stderr,
                 "level_bench: --repeat takes a count of at least 1, and not with --draw\n");
    return 2;
  }
  const char* self = "/proc/self/exe";
  if (layout.empty()) return RunAll(self, counts, repeat);
  if ((layout != "row" && layout != "spiral") || count < 2) {
    std::fprintf(stderr, "level_bench: --layout row|spiral and --count of at least 2\n");
    return 2;
  }
  if (emit) {
    EmitRun(RunCase(layout, count, 0, false, ""));
    return 0;
  }
  PrintHeader();
  if (repeat > 1) return RunRepeated(self, layout, count, repeat) ? 0 : 1;
  const Result r = RunCase(layout, count, draw, inView, shot);
  PrintLine(layout, count, r);
  if (draw > 0)
    std::printf(
        "drawn %d frames: cpu ms p50 %.2f p95 %.2f p99 %.2f max %.2f; gl wait ms p50 %.2f p95 "
        "%.2f p99 %.2f\n",
        draw, r.drawCpu.median, r.drawCpu.p95, r.drawCpu.p99, r.drawCpu.max, r.drawWait.median,
        r.drawWait.p95, r.drawWait.p99);
  if (draw > 0) {
    std::printf("cpu ms by pass p50/p99:");
    for (size_t p = 0; p < r.drawPasses.size(); ++p)
      std::printf(" %s %.2f/%.2f", Quillfen::Gfx::Renderer::PassName(p), r.drawPasses[p].median,
                  r.drawPasses[p].p99);
    std::printf("\n");
  }
  return 0;
}
