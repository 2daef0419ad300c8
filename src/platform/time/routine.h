#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

#include "platform/scene/ref.h"
#include "platform/time/coro.h"

namespace Platform {

class Component;

// A timed routine: a coroutine that runs across frames on the component that
// started it. Inside: co_await Seconds(1), NextFixedStep(), NextFrame() or
// WhileTrue(condition).
class Routine {
 public:
  enum class Wait { None, Seconds, FixedStep, Frame, WhileTrue };

  struct promise_type {
    Wait wait = Wait::None;
    double resumeAt = 0;      // scaled time, for Seconds
    int64_t suspendedAt = 0;  // frame count or fixed-phase count at suspension
    std::function<bool()> condition;
    const struct RoutineClock* clock = nullptr;

    Routine get_return_object() {
      return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
    }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = other.handle_;
      other.handle_ = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// What a waiting routine compares against; owned by the scheduler.
struct RoutineClock {
  double time = 0;
  int64_t frame = 0;
  int64_t fixedPhase = 0;
};

struct Seconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = Routine::Wait::Seconds;
    p.resumeAt = p.clock->time + seconds;
    p.suspendedAt = p.clock->frame;
  }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    h.promise().wait = Routine::Wait::Frame;
    h.promise().suspendedAt = h.promise().clock->frame;
  }
  void await_resume() const noexcept {}
};

struct NextFixedStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    h.promise().wait = Routine::Wait::FixedStep;
    h.promise().suspendedAt = h.promise().clock->fixedPhase;
  }
  void await_resume() const noexcept {}
};

// Waits as long as the condition holds; tested once per frame.
struct WhileTrue {
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    h.promise().wait = Routine::Wait::WhileTrue;
    h.promise().condition = condition;
    h.promise().suspendedAt = h.promise().clock->frame;
  }
  void await_resume() const noexcept {}
};

using RoutineId = uint64_t;

// Runs the routines of one world. A routine waits for time and frames in the
// frame phase, for fixed steps in the fixed phase; it resumes at the earliest in
// the phase after the one in which it suspended, so nothing runs twice a frame.
class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;
  ~RoutineScheduler();

  // Runs the routine up to its first wait at once, then keeps it.
  RoutineId Start(Component& owner, Routine routine);
  void StopAll(const Component& owner);
  void Stop(RoutineId id);
  bool IsRunning(RoutineId id) const;

  void RunFixedPhase();
  void RunFramePhase();
  size_t Count() const;
  // The world sets the clock at the start of every frame.
  RoutineClock& clock() { return clock_; }

 private:
  struct Entry {
    RoutineId id;
    Routine::Handle handle;
    Ref<Component> owner;
    bool running = false;
    bool dead = false;
  };
  void Resume(size_t index);
  void Kill(Entry& entry);
  void Compact();

  std::vector<Entry> entries_;
  RoutineClock clock_;
  RoutineId lastId_ = 0;
  int depth_ = 0;
};

}  // namespace Platform
