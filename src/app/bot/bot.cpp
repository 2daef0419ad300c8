#include "app/bot/bot.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "app/bot/nav_grid.h"
#include "app/touch_log.h"
#include "platform/scene/world.h"

namespace Quillfen::App {

using namespace Platform;

namespace {

// Half a second of a character that does not move under the stick.
constexpr int kUnansweredFrames = 30;
constexpr float kCell = 0.1f;
constexpr float kLookahead = 0.45f;
// Slots of one chain closer than this follow each other along it.
constexpr float kLink = 0.9f;
// The coins the onboarding asks for before it points at the upgrade area.
constexpr int kOnboardingCoins = 10;
// From this far behind a domino, standing still pushes it over, and it falls away: inside
// its dwell volume, short of where walking on would turn the character aside.
constexpr float kPushDistance = 0.33f;

Ground Perpendicular(Ground d) { return {-d.y, d.x}; }

const SlotView* FindSlot(const LevelView& view, Handle id) {
  for (const SlotView& slot : view.slots)
    if (slot.id == id) return &slot;
  return nullptr;
}

const DominoView* FindDomino(const LevelView& view, Handle id) {
  for (const DominoView& domino : view.dominoes)
    if (domino.id == id) return &domino;
  return nullptr;
}

// Each chain's slots in the order they follow each other on the ground, one list per
// stretch: a chain's hand-placed slots may stand apart from its curve.
std::vector<std::vector<int>> Lines(const std::vector<SlotView>& slots) {
  std::map<int, std::vector<int>> byChain;
  for (size_t i = 0; i < slots.size(); ++i) byChain[slots[i].chain].push_back(static_cast<int>(i));
  std::vector<std::vector<int>> lines;
  for (const auto& entry : byChain) {
    // A named reference, not a structured binding: clang 14 (the web's) cannot capture those.
    const std::vector<int>& members = entry.second;
    std::vector<bool> used(members.size(), false);
    auto near = [&](size_t a, size_t b) {
      return Distance(slots[static_cast<size_t>(members[a])].position,
                      slots[static_cast<size_t>(members[b])].position) < kLink;
    };
    for (;;) {
      // Start at an end: the unused slot with the fewest unused neighbours.
      size_t start = members.size();
      int fewest = 1 << 30;
      for (size_t a = 0; a < members.size(); ++a) {
        if (used[a]) continue;
        int neighbours = 0;
        for (size_t b = 0; b < members.size(); ++b) neighbours += b != a && !used[b] && near(a, b);
        if (neighbours < fewest) fewest = neighbours, start = a;
      }
      if (start == members.size()) break;
      std::vector<int> line;
      for (size_t at = start; at < members.size();) {
        used[at] = true;
        line.push_back(members[at]);
        size_t next = members.size();
        float best = kLink;
        for (size_t b = 0; b < members.size(); ++b) {
          if (used[b]) continue;
          const float d = Distance(slots[static_cast<size_t>(members[at])].position,
                                   slots[static_cast<size_t>(members[b])].position);
          if (d < best) best = d, next = b;
        }
        at = next;
      }
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

// How many dominoes fall, this one included, when `first` tips over towards `way`:
// each one hit falls on away from its hitter, along its own facing.
int ChainReaction(const LevelView& view, const DominoView& first, Ground way) {
  std::vector<Handle> fallen{first.id};
  const DominoView* at = &first;
  for (;;) {
    const DominoView* next = nullptr;
    float best = 1.0f;
    for (const DominoView& other : view.dominoes) {
      if (std::find(fallen.begin(), fallen.end(), other.id) != fallen.end()) continue;
      const Ground to = other.position - at->position;
      const float d = Magnitude(to);
      if (d < best && d > 0 && Dot(to / d, way) > 0.7f) best = d, next = &other;
    }
    if (!next) break;
    way = Dot(at->position - next->position, next->forward) > 0 ? -next->forward : next->forward;
    fallen.push_back(next->id);
    at = next;
  }
  return static_cast<int>(fallen.size());
}

}  // namespace

Bot::Bot(const World& world) : input_(world.input()), eyes_(world) {}

Bot::~Bot() = default;

void Bot::Step(TouchLog& touches) {
  view_ = eyes_.Look();
  fingers_.BeginFrame(touches, view_.time);
  const double now = view_.time;
  if (!view_.playable) {
    Lift();
    return;
  }
  if (view_.levelScene != levelScene_) NewLevel();
  // A moment to take in the new level, as a person would.
  if (now - levelStart_ < 0.5) return;
  WatchArrows();

  if (view_.next.shown) {
    Lift();
    if (nextShown_ < 0) nextShown_ = now;
    if (!nextTapped_ && now - nextShown_ >= 1.0) nextTapped_ = Tap(view_.next);
    return;
  }
  if (view_.topple.shown && !view_.playing) {
    Lift();
    if (toppleShown_ < 0) toppleShown_ = now;
    if (!toppleTapped_ && now - toppleShown_ >= 0.6) toppleTapped_ = Tap(view_.topple);
    return;
  }
  toppleShown_ = -1;
  toppleTapped_ = false;
  if (!view_.running) {
    Lift();
    return;
  }
  if (view_.upgradePanel && (view_.upgradeHint || task_.goal == Task::Goal::Upgrade)) {
    Lift();
    if (panelShown_ < 0) panelShown_ = now;
    Shop();
    return;
  }
  panelShown_ = -1;
  if (!view_.playing) {
    // Switched off: the stick lets go, and a new touch is needed once play resumes.
    Lift();
    zooms_.erase(std::remove_if(zooms_.begin(), zooms_.end(),
                                [&](const PendingZoom& z) { return z.at <= now + 0.1; }),
                 zooms_.end());
    checkAt_ = now + 0.6;
    return;
  }
  if (fingers_.Tapping()) return;

  // A camera swing is coming and stops the character where it is: not next to a
  // standing domino, which a one-second stay would push over.
  if (ZoomSoon() && task_.goal != Task::Goal::Hold &&
      (task_.goal == Task::Goal::Fill || InDanger(view_.player, 0.3f)))
    task_ = HoldTask();
  Linger();
  if (Done(task_)) task_ = Choose();
  Drive(task_);
}

void Bot::NewLevel() {
  levelScene_ = view_.levelScene;
  levelStart_ = view_.time;
  task_ = Task{};
  route_ = Route{};
  lastWasCollect_ = false;
  nextShown_ = toppleShown_ = panelShown_ = -1;
  nextTapped_ = toppleTapped_ = false;
  arrowsShown_.clear();
  zooms_.clear();
  stuck_ = 0;
  Lift();
}

void Bot::WatchArrows() {
  const double now = view_.time;
  for (const LevelView::Arrow& arrow : view_.arrows) {
    auto it = std::find_if(arrowsShown_.begin(), arrowsShown_.end(),
                           [&](const auto& seen) { return seen.first == arrow.id; });
    const bool firstSight = it == arrowsShown_.end();
    const bool wasShown = !firstSight && it->second;
    if (arrow.shown && !wasShown) {
      // Shown since the level began, or just now: its camera swing follows its delay.
      zooms_.push_back({arrow.id, (firstSight ? levelStart_ : now) + arrow.delay});
    } else if (!arrow.shown && wasShown) {
      // Completed before its delay ran out: no swing comes.
      zooms_.erase(
          std::remove_if(zooms_.begin(), zooms_.end(),
                         [&](const PendingZoom& z) { return z.arrow == arrow.id && z.at > now; }),
          zooms_.end());
    }
    if (firstSight) {
      arrowsShown_.push_back({arrow.id, arrow.shown});
    } else {
      it->second = arrow.shown;
    }
  }
  zooms_.erase(std::remove_if(zooms_.begin(), zooms_.end(),
                              [&](const PendingZoom& z) { return now > z.at + 0.5; }),
               zooms_.end());
}

bool Bot::ZoomSoon() const {
  const double now = view_.time;
  return std::any_of(zooms_.begin(), zooms_.end(),
                     [&](const PendingZoom& z) { return now >= z.at - 1.3 && now <= z.at + 0.5; });
}

bool Bot::InDanger(Ground at, float margin) const {
  return std::any_of(view_.dominoes.begin(), view_.dominoes.end(), [&](const DominoView& d) {
    return d.watching && d.dwell.Distance(at) < view_.playerRadius + margin;
  });
}

int Bot::Reserved(Kind kind) const {
  // Until the onboarding has had its topple and its coins, the level must not end:
  // one slot of its chain stays open.
  if (view_.onboardingStep < 0 || view_.onboardingStep >= 4 || view_.onboardingChain < 0) return 0;
  for (const SlotView& slot : view_.slots)
    if (slot.chain == view_.onboardingChain) return slot.kind == kind ? 1 : 0;
  return 0;
}

bool Bot::WantCapacity() const {
  if (view_.capacityPrice < 0 || view_.balance < view_.capacityPrice) return false;
  int open = 0;
  for (const SlotView& slot : view_.slots) open += slot.open;
  // Worth it while more slots are open than one trip can fill.
  return open > view_.capacity;
}

Bot::Task Bot::Choose() {
  std::map<Kind, int> open, carried;
  for (const SlotView& slot : view_.slots) open[slot.kind] += slot.open;
  for (Kind kind : view_.carried) ++carried[kind];
  int useful = 0, uncovered = 0;
  std::map<Kind, int> missing;
  for (auto& [kind, count] : open) {
    const int wanted = std::max(0, count - Reserved(kind));
    useful += std::min(carried[kind], wanted);
    missing[kind] = std::max(0, wanted - carried[kind]);
    uncovered += missing[kind];
  }
  const int held = static_cast<int>(view_.carried.size());
  const int useless = held - useful;
  const int room = std::max(0, view_.capacity - held);

  // The onboarding's last steps: a topple that earns enough for an upgrade, then the
  // upgrade area, where the hint holds the player until a button is pressed.
  const int step = view_.onboardingStep;
  if (step == 4) return AtArea(AreaView::Use::Upgrade, Task::Goal::Upgrade);
  if (step == 2 || (step == 3 && view_.balance < kOnboardingCoins)) {
    if (view_.falling > 0 || view_.fallen > 0) {
      Task hold = HoldTask();
      hold.settle = true;
      return hold;
    }
    const int need = std::max(1, kOnboardingCoins - view_.balance);
    if (held == 0) {
      Task push = PushTask(need);
      if (push.goal != Task::Goal::None) return push;
    } else if (useful == 0) {
      return AtArea(AreaView::Use::Trash, Task::Goal::Trash);
    }
  }

  // Set what is carried before topping the stack up, unless there is much room.
  if (useful > 0 && (room < std::max(3, view_.capacity / 3) || uncovered == 0 || lastWasCollect_)) {
    Task fill = FillTask();
    if (fill.goal != Task::Goal::None) {
      lastWasCollect_ = false;
      return fill;
    }
  }
  if (uncovered > 0) {
    if (useful == 0 && WantCapacity()) return AtArea(AreaView::Use::Upgrade, Task::Goal::Upgrade);
    // Dominoes nothing is waiting for take the room of those that are wanted.
    if (useless > 0 && room < std::min(uncovered, view_.capacity))
      return AtArea(AreaView::Use::Trash, Task::Goal::Trash);
    if (room > 0) {
      // The kind most wanted; on a second stop of one trip, only an area close by.
      Kind best = nullptr;
      float bestDistance = 1e9f;
      int most = 0;
      for (const AreaView& area : view_.areas) {
        if (area.use != AreaView::Use::Production) continue;
        const int want = missing[area.kind];
        if (want <= 0) continue;
        const float d = Distance(area.volume.Centre(), view_.player);
        if (lastWasCollect_ && useful > 0 && d > 8) continue;
        if (want > most || (want == most && d < bestDistance)) {
          best = area.kind, most = want, bestDistance = d;
        }
      }
      if (best) {
        lastWasCollect_ = true;
        return CollectTask(best, held + std::min(room, most));
      }
    }
  }
  if (useful > 0) {
    Task fill = FillTask();
    lastWasCollect_ = false;
    if (fill.goal != Task::Goal::None) return fill;
  }
  Task idle = HoldTask();
  idle.until = view_.time + 0.25;
  return idle;
}

Bot::Task Bot::CollectTask(Kind kind, int target) {
  const AreaView* nearest = nullptr;
  for (const AreaView& area : view_.areas) {
    if (area.use != AreaView::Use::Production || area.kind != kind) continue;
    if (!nearest || Distance(area.volume.Centre(), view_.player) <
                        Distance(nearest->volume.Centre(), view_.player))
      nearest = &area;
  }
  if (!nearest) return {};
  Task task = StandTask(Task::Goal::Collect, nearest->volume);
  task.kind = kind;
  task.target = target;
  return task;
}

Bot::Task Bot::StandTask(Task::Goal goal, const Footprint& volume) {
  Task task;
  task.goal = goal;
  task.volume = volume;
  return task;
}

Bot::Task Bot::AtArea(AreaView::Use use, Task::Goal goal) {
  for (const AreaView& area : view_.areas)
    if (area.use == use) return StandTask(goal, area.volume);
  return {};
}

Bot::Task Bot::FillTask() {
  std::map<Kind, int> open, carried;
  for (const SlotView& slot : view_.slots) open[slot.kind] += slot.open;
  for (Kind kind : view_.carried) ++carried[kind];

  Task best;
  float bestCost = 1e9f;
  for (const std::vector<int>& line : Lines(view_.slots)) {
    auto slot = [&](size_t i) -> const SlotView& {
      return view_.slots[static_cast<size_t>(line[i])];
    };
    for (size_t a = 0; a < line.size();) {
      if (!slot(a).open) {
        ++a;
        continue;
      }
      size_t b = a;
      while (b + 1 < line.size() && slot(b + 1).open) ++b;
      const Kind kind = slot(a).kind;
      const int avail = std::min(carried[kind], open[kind] - Reserved(kind));
      const int length = static_cast<int>(b - a + 1);
      const int m = std::min(avail, length);
      if (m > 0) {
        // Either end of the run: filling from an end never leaves a gap between set dominoes.
        for (int forward = 1; forward >= 0; --forward) {
          const size_t end = forward ? a : b;
          if (Avoided(slot(end).id)) continue;
          // Near, and long: a trip's dominoes go down in as few runs as they can.
          const float cost =
              Distance(slot(end).position, view_.player) - 0.5f * static_cast<float>(m);
          if (cost >= bestCost) continue;
          bestCost = cost;
          best = Task{};
          best.goal = Task::Goal::Fill;
          for (int k = 0; k < m; ++k)
            best.slots.push_back(
                slot(forward ? a + static_cast<size_t>(k) : b - static_cast<size_t>(k)).id);
          // On out of the last slot: along the line, or away from the one before it.
          const size_t last =
              forward ? a + static_cast<size_t>(m - 1) : b - static_cast<size_t>(m - 1);
          const bool hasNext = forward ? last + 1 < line.size() : last > 0;
          const bool hasPrevious = forward ? last > 0 : last + 1 < line.size();
          if (hasNext) {
            best.heading = slot(forward ? last + 1 : last - 1).position - slot(last).position;
          } else if (hasPrevious) {
            best.heading = slot(last).position - slot(forward ? last - 1 : last + 1).position;
          } else {
            best.heading = slot(last).position - view_.player;
          }
          best.heading = Normalized(best.heading);
        }
      }
      a = b + 1;
    }
  }
  return best;
}

bool Bot::Avoided(Handle slot) const {
  return std::any_of(avoid_.begin(), avoid_.end(), [&](const auto& entry) {
    return entry.first == slot && entry.second > view_.time;
  });
}

Bot::Task Bot::PushTask(int need) {
  std::unique_ptr<NavGrid> grid = Grid(Task{});
  Task best;
  int most = need - 1;
  for (const DominoView& domino : view_.dominoes) {
    if (!domino.watching || domino.chain != view_.onboardingChain) continue;
    for (const float side : {1.0f, -1.0f}) {
      const Ground way = domino.forward * side;
      const Ground spot = domino.position - way * kPushDistance;
      const Ground approach = domino.position - way * (kPushDistance + 0.8f);
      if (!grid->Passable(spot) || !grid->Passable(approach)) continue;
      // Standing there must not start another domino's count first.
      bool alone = true;
      for (const DominoView& other : view_.dominoes)
        if (other.id != domino.id && other.watching &&
            other.dwell.Distance(spot) < view_.playerRadius + 0.05f)
          alone = false;
      if (!alone) continue;
      const int falls = ChainReaction(view_, domino, way);
      if (falls > most) {
        most = falls;
        best = Task{};
        best.goal = Task::Goal::Push;
        best.domino = domino.id;
        best.spot = spot;
        best.approach = approach;
      }
    }
  }
  return best;
}

Bot::Task Bot::HoldTask() {
  Task task;
  task.goal = Task::Goal::Hold;
  task.spot = view_.player;
  return task;
}

bool Bot::Done(Task& task) {
  const double now = view_.time;
  const int held = static_cast<int>(view_.carried.size());
  const bool waited = task.arrived >= 0 && now - task.arrived > 2.5;
  switch (task.goal) {
    case Task::Goal::None:
      return true;
    case Task::Goal::Collect: {
      if (held >= task.target) return true;
      if (task.arrived < 0) return false;
      int pile = 0;
      for (const AreaView& area : view_.areas)
        if (area.use == AreaView::Use::Production && area.kind == task.kind &&
            area.volume.Distance(task.volume.Centre()) == 0)
          pile = area.pile;
      // An empty pile refills slowly: go and set what is carried.
      return (pile == 0 && held > 0 && now - task.arrived > 0.5) || now - task.arrived > 8;
    }
    case Task::Goal::Fill:
      return task.routed && !route_.empty() && route_.Remaining() < 0.15f;
    case Task::Goal::Upgrade:
      return waited && !view_.upgradePanel;
    case Task::Goal::Trash:
      return held == 0 || waited;
    case Task::Goal::Push:
      return !FindDomino(view_, task.domino) || waited;
    case Task::Goal::Hold:
      if (now < task.until || ZoomSoon()) return false;
      return !task.settle || (view_.falling == 0 && view_.fallen == 0);
  }
  return true;
}

std::unique_ptr<NavGrid> Bot::Grid(const Task& task) const {
  const std::vector<Footprint> solids = eyes_.Solids();
  Ground lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
  for (const Footprint& solid : solids) {
    Ground a, b;
    solid.Bounds(&a, &b);
    lo = Min(lo, a);
    hi = Max(hi, b);
  }
  lo = Min(lo, view_.player) - Ground{1, 1};
  hi = Max(hi, view_.player) + Ground{1, 1};
  auto grid = std::make_unique<NavGrid>(lo, hi, kCell);
  const float radius = view_.playerRadius;
  for (const Footprint& solid : solids) grid->Close(solid, radius + 0.07f, 0.4f, 4);

  std::map<Kind, int> carried;
  for (Kind kind : view_.carried) ++carried[kind];
  for (const AreaView& area : view_.areas) {
    if (task.goal != Task::Goal::None && !task.volume.outline.empty() &&
        Distance(area.volume.Centre(), task.volume.Centre()) < 0.01f)
      continue;
    grid->Penalise(area.volume, radius, area.use == AreaView::Use::Production ? 15.0f : 8.0f);
  }
  const Handle entry = task.slots.empty() ? Handle{} : task.slots.front();
  for (const SlotView& slot : view_.slots)
    if (slot.open && carried[slot.kind] > 0 && !(slot.id == entry))
      grid->Penalise(slot.volume, radius, 40);
  for (const DominoView& domino : view_.dominoes)
    if (domino.watching) grid->Penalise(domino.dwell, radius, 3);
  return grid;
}

Route Bot::Plan(Task& task) {
  grid_ = Grid(task);
  NavGrid* grid = grid_.get();
  const Ground from = view_.player;
  auto clear = [&](Ground a, Ground b) {
    for (int i = 1; i <= 8; ++i)
      if (!grid->Passable(LerpUnclamped(a, b, static_cast<float>(i) / 8))) return false;
    return true;
  };
  switch (task.goal) {
    case Task::Goal::Collect:
    case Task::Goal::Upgrade:
    case Task::Goal::Trash: {
      const float inset = task.goal == Task::Goal::Collect ? 0.35f : 0.45f;
      const auto spot = grid->Nearest(
          from, 40, [&](Ground p) { return task.volume.Depth(p) >= inset && !InDanger(p, 0.2f); });
      if (!spot) return {};
      task.spot = *spot;
      return Route(grid->Path(from, task.spot));
    }
    case Task::Goal::Hold: {
      if (!InDanger(from, 0.4f)) {
        task.spot = from;
        return {};
      }
      const auto spot = grid->Nearest(from, 15, [&](Ground p) {
        if (InDanger(p, 0.4f)) return false;
        for (const AreaView& area : view_.areas)
          if (area.volume.Distance(p) < view_.playerRadius) return false;
        return true;
      });
      task.spot = spot ? *spot : from;
      return Route(grid->Path(from, task.spot));
    }
    case Task::Goal::Push: {
      std::vector<Ground> path = grid->Path(from, task.approach);
      if (path.empty()) return {};
      path.push_back(task.spot);
      return Route(std::move(path));
    }
    case Task::Goal::Fill: {
      const SlotView* first = FindSlot(view_, task.slots.front());
      if (!first) return {};
      std::vector<Ground> path = grid->Path(from, first->position);
      if (path.empty()) return {};
      for (size_t i = 1; i < task.slots.size(); ++i)
        if (const SlotView* slot = FindSlot(view_, task.slots[i])) path.push_back(slot->position);
      const Ground last = path.back();
      const Ground h = task.heading;
      for (const Ground out : {last + h * 1.0f, last + Perpendicular(h) * 1.1f,
                               last - Perpendicular(h) * 1.1f, last - h * 1.0f}) {
        if (clear(last, out)) {
          path.push_back(out);
          break;
        }
      }
      return Route(std::move(path));
    }
    case Task::Goal::None:
      break;
  }
  return {};
}

void Bot::Drive(Task& task) {
  const double now = view_.time;
  const Ground at = view_.player;
  if (now < escapeUntil_) {
    Steer(escape_, 1);
    return;
  }
  if (!task.routed && task.goal == Task::Goal::Fill && !task.slots.empty()) {
    // The slots may have changed since: choose the run afresh from here.
    task = FillTask();
    if (task.goal == Task::Goal::None) return;
  }
  if (!task.routed) {
    route_ = Plan(task);
    task.routed = true;
    replanAt_ = now + 2.5;
    checkAt_ = now + 0.5;
    checkFrom_ = at;
    checkLeft_ = route_.Remaining() + 1;
  }
  const bool stands = task.goal != Task::Goal::Fill;
  if (task.arrived >= 0) {
    Lift();
    return;
  }
  const bool inside = (task.goal == Task::Goal::Collect || task.goal == Task::Goal::Upgrade ||
                       task.goal == Task::Goal::Trash) &&
                      task.volume.Depth(at) >= 0.25f;
  if (route_.empty() || inside) {
    if (stands && (inside || Distance(at, task.spot) < 0.2f || task.goal == Task::Goal::Hold)) {
      Lift();
      task.arrived = now;
    } else {
      // No way there just now: look again in a moment, or at something else.
      Lift();
      if (now > checkAt_) {
        task.routed = false;
        if (++stuck_ >= 3) {
          stuck_ = 0;
          if (!task.slots.empty()) avoid_.push_back({task.slots.front(), now + 3});
          task = Task{};
        }
      }
    }
    return;
  }
  route_.Aim(at, 0);
  // Steer at a point ahead that can be walked to straight, so corners are not cut
  // into whatever the route bends around.
  Ground aim = route_.Ahead(kLookahead);
  for (float ahead = kLookahead; ahead > 0.1f; ahead *= 0.5f) {
    aim = route_.Ahead(ahead);
    bool clear = true;
    for (int i = 1; i <= 6 && clear; ++i)
      clear = !grid_ || grid_->Passable(LerpUnclamped(at, aim, static_cast<float>(i) / 6));
    if (clear) break;
  }
  const float left = route_.Remaining();
  if (stands && left < 0.1f) {
    Lift();
    task.arrived = now;
    return;
  }
  const float tilt = stands ? std::clamp(left / 0.5f, 0.3f, 1.0f) : 1.0f;
  Steer(aim - at, tilt);

  if (route_.deviation() > 0.9f || (stands && now >= replanAt_)) task.routed = false;
  if (now >= checkAt_) {
    if (checkLeft_ - left < 0.3f && Distance(at, checkFrom_) < 0.3f && tilt >= 1) {
      // Pressed against something: plan again from here, and back off if it keeps happening.
      task.routed = false;
      if (++stuck_ >= 3) {
        stuck_ = 0;
        escape_ = Normalized(checkFrom_ - aim);
        escapeUntil_ = now + 0.3;
        task = Task{};
      }
    } else {
      stuck_ = 0;
    }
    checkAt_ = now + 0.5;
    checkFrom_ = at;
    checkLeft_ = left;
  }
}

void Bot::Linger() {
  const double now = view_.time;
  std::vector<std::pair<Handle, double>> beside;
  const DominoView* longest = nullptr;
  double since = now;
  for (const DominoView& domino : view_.dominoes) {
    if (!domino.watching || domino.dwell.Distance(view_.player) >= view_.playerRadius) continue;
    if (task_.goal == Task::Goal::Push && domino.id == task_.domino) continue;
    auto it = std::find_if(beside_.begin(), beside_.end(),
                           [&](const auto& entry) { return entry.first == domino.id; });
    const double from = it == beside_.end() ? now : it->second;
    beside.push_back({domino.id, from});
    if (from < since) since = from, longest = &domino;
  }
  beside_ = std::move(beside);
  // It leans away when walked up to; a second's stay would push it over. Step away.
  if (!longest || now - since < 0.7) return;
  escape_ = Normalized(view_.player - longest->position);
  escapeUntil_ = now + 0.25;
  task_.routed = false;
  task_.arrived = -1;
}

void Bot::Shop() {
  const double now = view_.time;
  if (now - panelShown_ < 0.4 || fingers_.Tapping()) return;
  if (view_.upgradeHint) {
    // The hint holds the player until a button is pressed; one that buys is best.
    const ButtonView& button = view_.buyCapacity.interactable || !view_.buySpeed.interactable
                                   ? view_.buyCapacity
                                   : view_.buySpeed;
    Tap(button);
    return;
  }
  if (WantCapacity() && view_.buyCapacity.interactable) {
    Tap(view_.buyCapacity);
    return;
  }
  task_ = Task{};
}

void Bot::Steer(Ground direction, float tilt) {
  if (!fingers_.CanPress()) return;
  const int width = input_.screenWidth(), height = input_.screenHeight();
  const float travel = static_cast<float>(width / 4 - width / 8);
  const float radius = static_cast<float>(width / 4) * 0.5f;
  fingers_.Press({std::round(static_cast<float>(width) * 0.5f),
                  std::round(static_cast<float>(height) * 0.2f)});
  // A stick that does not answer (another finger took it, the finger is no longer seen as
  // down) is let go of and taken again, as a thumb would.
  const bool still = Distance(view_.player, stoodAt_) < 1e-4f;
  stoodAt_ = view_.player;
  unanswered_ = still && tilt > 0 && fingers_.stickAt() != fingers_.anchor() ? unanswered_ + 1 : 0;
  if (unanswered_ > kUnansweredFrames) {
    unanswered_ = 0;
    Lift();
    return;
  }
  // Within the stick's radius, so the anchor stays where the finger came down.
  const Vec2 anchor = fingers_.anchor();
  const Vec2 offset = Normalized(direction) * (std::min(travel, radius) * tilt);
  const Vec2 to{std::round(anchor.x + offset.x), std::round(anchor.y + offset.y)};
  // Re-aimed every other frame, about as often as a thumb corrects its drag.
  if (fingers_.frame() % 2 == 0 || fingers_.stickAt() == anchor) fingers_.Drag(to);
}

}  // namespace Quillfen::App
