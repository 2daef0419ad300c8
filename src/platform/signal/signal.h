#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <variant>

#include "platform/content/type_info.h"
#include "platform/scene/ref.h"
#include "platform/signal/shared_list.h"

namespace Platform {

using ListenerId = uint64_t;

// Removes its listener when it goes out of scope (or on Disconnect); outliving
// the signal is harmless.
class Connection {
 public:
  Connection() = default;
  explicit Connection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
  Connection(Connection&& other) noexcept : disconnect_(std::exchange(other.disconnect_, {})) {}
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      Disconnect();
      disconnect_ = std::exchange(other.disconnect_, {});
    }
    return *this;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { Disconnect(); }

  void Disconnect() {
    if (auto disconnect = std::exchange(disconnect_, {})) disconnect();
  }

 private:
  std::function<void()> disconnect_;
};

// A multicast event. Listeners wired in the content run first, then those added
// at run time, each group in the order added. A raise goes over the listeners
// there were when it began, so a listener may add or remove listeners (its own
// included), raise the signal again or destroy its owner while it runs. The
// lists are shared with the raises under way rather than copied for each one:
// a change while one is under way makes the signal a list of its own. A signal
// nobody listens to holds no list at all: a level of thousands of components with
// signals nobody wires costs nothing to build or to destroy.
template <class... Args>
class Signal {
 public:
  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  ListenerId AddListener(std::function<void(Args...)> fn) {
    Listener listener;
    listener.fn.template emplace<Unowned>(std::move(fn));
    return Add(std::move(listener));
  }

  // A listener that belongs to an object: it does nothing once the object is
  // destroyed, so a signal never calls into a dead component, and it leaves
  // the list at the next change or raise.
  template <class Owner, class Fn>
  ListenerId AddListener(Owner* owner, Fn fn) {
    Listener listener;
    // The owner's handle is the listener's, not a capture, so a listener that captures
    // nothing of its own (a level's every domino has three) costs no allocation.
    listener.fn.template emplace<Owned>([fn = std::move(fn)](Object& self, Args... args) {
      fn(static_cast<Owner&>(self), args...);
    });
    listener.owner = owner;
    return Add(std::move(listener));
  }

  // A listener that stays until the connection goes.
  [[nodiscard]] Connection Connect(std::function<void(Args...)> fn) {
    const ListenerId id = AddListener(std::move(fn));
    if (!self_) self_ = std::make_shared<Signal*>(this);
    return Connection([alive = std::weak_ptr<Signal*>(self_), id] {
      if (auto signal = alive.lock()) (*signal)->RemoveListener(id);
    });
  }

  void RemoveListener(ListenerId id) {
    for (size_t i = 0; i < runtime_.size(); ++i) {
      if (runtime_[i].id == id) {
        runtime_.Erase(i);
        return;
      }
    }
  }

  // Removes the listeners added at run time; the wired ones stay.
  void RemoveAllListeners() { runtime_.Clear(); }

  void Invoke(Args... args) {
    Prune();
    // The raise holds the lists it began with: a wired listener may add a
    // run-time one, and any listener may destroy the object owning this signal.
    const SharedList<Wired> wired = wired_;
    const SharedList<Listener> runtime = runtime_;
    for (const Wired& w : wired)
      if (Object* target = w.target.get()) w.method->call(*target);
    for (const Listener& listener : runtime) {
      if (const Unowned* fn = std::get_if<Unowned>(&listener.fn)) {
        (*fn)(args...);
      } else if (Object* owner = listener.owner.get()) {
        std::get<Owned>(listener.fn)(*owner, args...);
      }
    }
  }

  struct Wired {
    Ref<Object> target;
    const MethodInfo* method = nullptr;
  };
  void AddWired(Object* target, const MethodInfo* method) { wired_.Add({target, method}); }
  const SharedList<Wired>& wired() const { return wired_; }
  void ClearWired() { wired_.Clear(); }
  // The run-time listeners that can still be called.
  size_t RuntimeListenerCount() const {
    return static_cast<size_t>(std::count_if(runtime_.begin(), runtime_.end(),
                                             [](const Listener& l) { return !l.dead(); }));
  }

 private:
  using Unowned = std::function<void(Args...)>;         // a listener without an owner
  using Owned = std::function<void(Object&, Args...)>;  // one that belongs to `owner`
  struct Listener {
    ListenerId id = 0;
    std::variant<Unowned, Owned> fn;
    Ref<Object> owner;
    bool dead() const { return std::holds_alternative<Owned>(fn) && !owner; }
  };

  ListenerId Add(Listener listener) {
    Prune();
    listener.id = ++lastId_;
    runtime_.Add(std::move(listener));
    return lastId_;
  }

  // Listeners whose owner is gone leave the list.
  void Prune() {
    runtime_.EraseIf([](const Listener& l) { return l.dead(); });
  }

  SharedList<Wired> wired_;
  SharedList<Listener> runtime_;
  ListenerId lastId_ = 0;
  // What a connection looks at to know whether the signal is still there; made at the
  // first connection.
  std::shared_ptr<Signal*> self_;
};

}  // namespace Platform
