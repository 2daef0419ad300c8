#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/content/type_info.h"
#include "platform/scene/ref.h"

namespace Platform {

using ListenerId = uint64_t;

// A multicast event. Listeners wired in the content run first, then those added
// at run time, each group in the order added. Raising works on a snapshot, so a
// listener may add or remove listeners (its own included) while it runs.
template <class... Args>
class Signal {
 public:
  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  ListenerId AddListener(std::function<void(Args...)> fn) {
    auto listener = std::make_shared<Listener>();
    listener->id = ++lastId_;
    listener->fn = std::move(fn);
    runtime_.push_back(std::move(listener));
    return lastId_;
  }

  // A listener that belongs to an object: it does nothing once the object is
  // destroyed, so a signal never calls into a dead component.
  template <class Owner, class Fn>
  ListenerId AddListener(Owner* owner, Fn fn) {
    Ref<Owner> ref(owner);
    return AddListener([ref, fn = std::move(fn)](Args... args) {
      if (Owner* self = ref.get()) fn(*self, args...);
    });
  }

  void RemoveListener(ListenerId id) {
    for (auto it = runtime_.begin(); it != runtime_.end(); ++it) {
      if ((*it)->id == id) {
        runtime_.erase(it);
        return;
      }
    }
  }

  // Removes the listeners added at run time; the wired ones stay.
  void RemoveAllListeners() { runtime_.clear(); }

  void Invoke(Args... args) {
    // Both lists are copied before anything runs: a wired listener may add a
    // run-time one, and any listener may destroy the object owning this signal.
    const std::vector<Wired> wired = wired_;
    const std::vector<std::shared_ptr<Listener>> runtime = runtime_;
    for (const Wired& w : wired)
      if (Object* target = w.target.get()) w.method->call(*target);
    for (const auto& listener : runtime) listener->fn(args...);
  }

  struct Wired {
    Ref<Object> target;
    const MethodInfo* method = nullptr;
  };
  void AddWired(Object* target, const MethodInfo* method) { wired_.push_back({target, method}); }
  const std::vector<Wired>& wired() const { return wired_; }
  void ClearWired() { wired_.clear(); }
  size_t RuntimeListenerCount() const { return runtime_.size(); }

 private:
  struct Listener {
    ListenerId id = 0;
    std::function<void(Args...)> fn;
  };
  std::vector<Wired> wired_;
  std::vector<std::shared_ptr<Listener>> runtime_;
  ListenerId lastId_ = 0;
};

}  // namespace Platform
