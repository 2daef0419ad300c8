#include "app/bot/human_bot.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/scene/world.h"

namespace Quillfen::App {

using namespace Platform;

namespace {

constexpr double kPi = 3.14159265358979323846;
// At a look at the screen, the chance that the thumb comes off it for a moment, and how
// long that moment lasts at most, in seconds.
constexpr double kLiftChance = 0.03;
constexpr double kLiftLongest = 0.8;

Ground Turned(Ground d, float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return {d.x * c - d.y * s, d.x * s + d.y * c};
}

}  // namespace

HumanBot::HumanBot(const World& world, unsigned seed)
    : input_(world.input()), eyes_(world), dice_(seed) {}

void HumanBot::Step(TouchLog& touches) {
  view_ = eyes_.Look();
  fingers_.BeginFrame(touches, view_.time);
  if (!view_.playable) {
    fingers_.Lift();
    return;
  }
  if (view_.levelScene != levelScene_) NewLevel();
  const double now = view_.time;
  seen_.push_back({now, view_.player});
  while (seen_.size() > 2 && seen_.front().first < now - 1.0) seen_.pop_front();
  // A moment to take in the new level.
  if (now - levelStart_ < 1.0) return;
  if (Buttons()) return;
  if (!view_.playing) {
    fingers_.Lift();
    reaimAt_ = now + Uniform(0.3, 0.6);
    return;
  }
  if (fingers_.Tapping() || now < pauseUntil_) return;
  if (now >= reaimAt_) Reaim();
}

void HumanBot::NewLevel() {
  levelScene_ = view_.levelScene;
  levelStart_ = view_.time;
  nextShown_ = toppleShown_ = panelShown_ = -1;
  goal_ = Goal::None;
  standing_ = -1;
  seen_.clear();
  fingers_.Lift();
}

// The buttons that come up on the screen: tapped once they have been taken in.
bool HumanBot::Buttons() {
  const double now = view_.time;
  if (view_.next.shown) {
    fingers_.Lift();
    if (nextShown_ < 0) nextShown_ = now, nextDelay_ = Uniform(1.0, 2.5);
    if (now - nextShown_ >= nextDelay_ && fingers_.Tap(view_.next)) nextDelay_ = 1e9;
    return true;
  }
  nextShown_ = -1;
  if (view_.topple.shown && !view_.playing) {
    fingers_.Lift();
    if (toppleShown_ < 0) toppleShown_ = now, toppleDelay_ = Uniform(0.8, 2.0);
    if (now - toppleShown_ >= toppleDelay_ && fingers_.Tap(view_.topple)) toppleDelay_ = 1e9;
    return true;
  }
  toppleShown_ = -1;
  if (!view_.running) {
    fingers_.Lift();
    return true;
  }
  if (view_.upgradePanel && (view_.upgradeHint || goal_ == Goal::Upgrade)) {
    fingers_.Lift();
    if (panelShown_ < 0) panelShown_ = now, panelDelay_ = Uniform(0.6, 1.5);
    if (now - panelShown_ < panelDelay_ || fingers_.Tapping()) return true;
    if (view_.upgradeHint) {
      fingers_.Tap(view_.buyCapacity.interactable || !view_.buySpeed.interactable
                       ? view_.buyCapacity
                       : view_.buySpeed);
    } else if (WantCapacity() && view_.buyCapacity.interactable) {
      fingers_.Tap(view_.buyCapacity);
    } else {
      // Done shopping: walk off the pad, which closes the panel.
      goal_ = Goal::None;
      return false;
    }
    panelShown_ = -1;
    return true;
  }
  panelShown_ = -1;
  return false;
}

bool HumanBot::WantCapacity() const {
  if (view_.capacityPrice < 0 || view_.balance < view_.capacityPrice) return false;
  int open = 0;
  for (const SlotView& slot : view_.slots) open += slot.open;
  return open > view_.capacity;
}

Ground HumanBot::Seen(double ago) const {
  const double when = view_.time - ago;
  for (auto it = seen_.rbegin(); it != seen_.rend(); ++it)
    if (it->first <= when) return it->second;
  return seen_.empty() ? view_.player : seen_.front().second;
}

void HumanBot::Choose(Ground seen) {
  std::map<Kind, int> open, carried;
  for (const SlotView& slot : view_.slots) open[slot.kind] += slot.open;
  for (Kind kind : view_.carried) ++carried[kind];
  int useful = 0, missing = 0;
  for (auto& [kind, count] : open) {
    useful += std::min(carried[kind], count);
    missing += std::max(0, count - carried[kind]);
  }
  const int held = static_cast<int>(view_.carried.size());
  const int room = std::max(0, view_.capacity - held);
  const double now = view_.time;

  auto stand = [&](Goal goal, const AreaView& area) {
    if (goal_ != goal || Distance(volume_.Centre(), area.volume.Centre()) > 0.01f) standing_ = -1;
    goal_ = goal;
    volume_ = area.volume;
    target_ = area.volume.Centre();
    kind_ = area.kind;
  };
  auto area = [&](AreaView::Use use) -> const AreaView* {
    for (const AreaView& a : view_.areas)
      if (a.use == use) return &a;
    return nullptr;
  };

  // Still picking up: until the stack is full, nothing more is wanted of this kind, or
  // the pile has run dry.
  if (goal_ == Goal::Collect && room > 0 && open[kind_] > carried[kind_]) {
    bool dry = false;
    for (const AreaView& a : view_.areas)
      if (a.use == AreaView::Use::Production && a.kind == kind_ && a.pile == 0) dry = true;
    const double stood = standing_ < 0 ? 0 : now - standing_;
    if (!(useful > 0 && ((dry && stood > 1.5) || stood > 8))) return;
  }
  if (useful > 0 && (goal_ == Goal::Fill || room == 0 || missing == 0 || goal_ == Goal::Collect)) {
    // The nearest open slot that takes something carried.
    const SlotView* best = nullptr;
    for (const SlotView& slot : view_.slots)
      if (slot.open && carried[slot.kind] > 0 &&
          (!best || Distance(slot.position, seen) < Distance(best->position, seen)))
        best = &slot;
    goal_ = Goal::Fill;
    target_ = best->position;
    return;
  }
  if (useful == 0 && held > 0 && room == 0 && missing > 0) {
    if (const AreaView* trash = area(AreaView::Use::Trash)) return stand(Goal::Trash, *trash);
  }
  if (useful == 0 && WantCapacity()) {
    if (const AreaView* upgrade = area(AreaView::Use::Upgrade))
      return stand(Goal::Upgrade, *upgrade);
  }
  if (missing > 0 && room > 0) {
    // The kind most wanted, the nearer area of two as wanted.
    const AreaView* best = nullptr;
    int most = 0;
    for (const AreaView& a : view_.areas) {
      if (a.use != AreaView::Use::Production) continue;
      const int want = open[a.kind] - carried[a.kind];
      if (want <= 0) continue;
      if (!best || want > most ||
          (want == most &&
           Distance(a.volume.Centre(), seen) < Distance(best->volume.Centre(), seen)))
        best = &a, most = want;
    }
    if (best) return stand(Goal::Collect, *best);
  }
  if (useful > 0) {
    goal_ = Goal::Fill;
    return Choose(seen);
  }
  goal_ = Goal::None;
}

void HumanBot::Reaim() {
  const double now = view_.time;
  reaimAt_ = now + Uniform(0.25, 0.40);
  const Ground seen = Seen(Uniform(0.15, 0.30));
  Choose(seen);
  if (goal_ == Goal::None) {
    fingers_.Lift();
    return;
  }
  const bool stands = goal_ != Goal::Fill;
  if (stands && volume_.Depth(seen) >= 0.4f) {
    fingers_.Lift();
    if (standing_ < 0) standing_ = now;
    progressAt_ = now;
    return;
  }
  standing_ = -1;
  // Now and then the thumb comes off the screen for a moment.
  if (Uniform(0, 1) < kLiftChance) {
    fingers_.Lift();
    pauseUntil_ = now + Uniform(0.2, kLiftLongest);
    progressAt_ = pauseUntil_;
    return;
  }
  Ground way = target_ - seen;
  if (Magnitude(way) < 0.35f && Magnitude(heading_) > 0) {
    // On the slot: walk on through it.
    way = heading_;
  } else {
    // Aimed a little past the goal, and not quite the right way.
    way = Normalized(way);
    way = target_ + way * static_cast<float>(Uniform(0, 0.4)) - seen;
  }
  way = Normalized(way);
  float noise = static_cast<float>(std::normal_distribution<>(0, 10)(dice_));
  noise = std::clamp(noise, -25.0f, 25.0f) * static_cast<float>(kPi / 180);
  way = Turned(way, noise);
  // Getting nowhere (a wall, a pile, a domino in the way): off to one side for a moment.
  if (now - progressAt_ > 1.5) {
    if (Distance(seen, progressFrom_) < 0.4f && now >= detourUntil_) {
      detourUntil_ = now + Uniform(0.6, 1.2);
      detourTurn_ =
          static_cast<float>((Uniform(0, 1) < 0.5 ? -1 : 1) * Uniform(60, 100) * kPi / 180);
    }
    progressFrom_ = seen;
    progressAt_ = now;
  }
  if (now < detourUntil_) way = Turned(way, detourTurn_);
  heading_ = way;
  Drag(way, static_cast<float>(Uniform(0.9, 1.4)));
}

void HumanBot::Drag(Ground direction, float length) {
  const int width = input_.screenWidth(), height = input_.screenHeight();
  const float radius = static_cast<float>(width / 4) * 0.5f;
  if (!fingers_.stickDown()) {
    if (!fingers_.CanPress()) return;
    anchor_ = {std::round(static_cast<float>(width * Uniform(0.3, 0.7))),
               std::round(static_cast<float>(height * Uniform(0.15, 0.4)))};
    fingers_.Press(anchor_);
    progressFrom_ = Seen(0);
    progressAt_ = view_.time;
  }
  const Vec2 to = anchor_ + direction * (radius * length);
  fingers_.Drag({std::round(to.x), std::round(to.y)});
  // Dragged beyond the stick's edge, the stick's centre follows the thumb.
  const Vec2 off = fingers_.stickAt() - anchor_;
  if (Magnitude(off) > radius) anchor_ = fingers_.stickAt() - Normalized(off) * radius;
}

}  // namespace Quillfen::App
