/*
 * Keeps started coroutines in a vector and resumes each one when the wait stored in its promise is
 * over, in a fixed or a frame phase. Game code run from here can start or stop routines, so a stop
 * only marks a routine that is on the stack, and dead entries keep their slots until the pass or
 * outermost resume ends.
 */
#include "platform/time/routine.h"

#include <algorithm>

#include "platform/scene/component.h"

namespace Platform {

RoutineScheduler::~RoutineScheduler() {
  for (Entry& e : entries_)
    if (!e.dead && e.handle) e.handle.destroy();
}

RoutineId RoutineScheduler::Start(Component& owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return 0;
  // Set before the first resume, since the awaiters read the clock as they suspend.
  h.promise().clock = &clock_;
  entries_.push_back({++lastId_, h, Ref<Component>(&owner)});
  ++owner.routines_;
  // Copied first, because the routine may start others and advance lastId_.
  RoutineId id = lastId_;
  Resume(entries_.size() - 1);
  return id;
}

void RoutineScheduler::Resume(size_t index) {
  Routine::Handle h = entries_[index].handle;
  RoutineId id = entries_[index].id;
  entries_[index].running = true;
  ++depth_;
  h.promise().wait = Routine::Wait::None;
  h.resume();
  --depth_;
  // The routine may have started others, so the vector may have moved.
  auto it =
      std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
  it->running = false;
  if (it->dead || h.done()) {
    // Kill ignores entries already marked dead, so the mark is lifted to let it free the frame and
    // lower the owner's count.
    it->dead = false;
    Kill(*it);
  }
  if (depth_ == 0) Compact();
}

void RoutineScheduler::Kill(Entry& entry) {
  if (entry.dead) return;
  if (entry.running) {
    // It is on the stack right now; it ends when it next suspends.
    entry.dead = true;
    return;
  }
  entry.dead = true;
  entry.handle.destroy();
  entry.handle = {};
  if (Component* owner = entry.owner.get()) --owner->routines_;
}

void RoutineScheduler::StopAll(const Component& owner) {
  if (owner.routines_ == 0) return;
  for (Entry& e : entries_)
    if (e.owner.get() == &owner) Kill(e);
  if (depth_ == 0) Compact();
}

void RoutineScheduler::Stop(RoutineId id) {
  for (Entry& e : entries_)
    if (e.id == id) Kill(e);
  if (depth_ == 0) Compact();
}

// True for a routine that is merely waiting; false at once for one stopped while on the stack.
bool RoutineScheduler::IsRunning(RoutineId id) const {
  for (const Entry& e : entries_)
    if (e.id == id) return !e.dead;
  return false;
}

size_t RoutineScheduler::Count() const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; }));
}

void RoutineScheduler::Compact() {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [](const Entry& e) { return e.dead && !e.running; }),
                 entries_.end());
}

void RoutineScheduler::RunFixedPhase() {
  ++clock_.fixedPhase;
  // Routines started during this pass get higher ids and are left for a later one.
  const RoutineId last = lastId_;
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.dead || e.id > last) continue;
    auto& p = e.handle.promise();
    if (p.wait == Routine::Wait::FixedStep && p.suspendedAt < clock_.fixedPhase) {
      // Keeps the depth above zero inside Resume, so it cannot compact and shift the indices this
      // loop walks.
      ++depth_;
      Resume(i);
      --depth_;
    }
  }
  Compact();
}

void RoutineScheduler::RunFramePhase() {
  const double time = clock_.time;
  const int64_t frame = clock_.frame;
  const RoutineId last = lastId_;
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.dead || e.id > last) continue;
    auto& p = e.handle.promise();
    // A fixed-step wait stores a phase count here, not a frame, but it is never made ready below
    // whichever way this goes.
    if (p.suspendedAt >= frame) continue;
    bool ready = false;
    switch (p.wait) {
      case Routine::Wait::Seconds:
        // Seconds(0.5) begun at time 2.0 resumes in the first later frame whose time is at least
        // 2.5.
        ready = time >= p.resumeAt;
        break;
      case Routine::Wait::Frame:
        ready = true;
        break;
      case Routine::Wait::WhileTrue: {
        // The condition is game code that may stop routines, this one included,
        // or start new ones: it runs as the routine would, so nothing is freed
        // or compacted under this loop.
        e.running = true;
        ++depth_;
        ready = !p.condition();
        --depth_;
        // Looked up again because a routine started by the condition may have reallocated the
        // vector, leaving the earlier reference dangling.
        Entry& tested = entries_[i];
        tested.running = false;
        if (tested.dead) {
          tested.dead = false;
          Kill(tested);
        }
        break;
      }
      default:
        break;
    }
    // The condition may have stopped this very routine.
    if (ready && !entries_[i].dead) {
      ++depth_;
      Resume(i);
      --depth_;
    }
  }
  Compact();
}

}  // namespace Platform
