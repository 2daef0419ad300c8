#pragma once

#include <cassert>
#include <functional>

#include "platform/scene/object.h"

namespace Platform {

// A handle to something that can be destroyed. It reads as empty once its target
// is gone, so "does it still exist" is one test. Hold Refs across frames; raw
// pointers only inside one call.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) {  // NOLINT: implicit from a live pointer is the common case
    if (object) {
      handles_ = object->handles();
      handle_ = object->handle();
    }
  }
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const {
    if (!handles_) return nullptr;
    return static_cast<T*>(handles_->Get(handle_));
  }
  T* operator->() const {
    T* object = get();
    assert(object && "dereferencing an empty Ref");
    return object;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }

  // Two Refs are equal when they name the same object; all empty Refs are equal.
  friend bool operator==(const Ref& a, const Ref& b) {
    T* pa = a.get();
    return pa == b.get();
  }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

  Handle handle() const { return handle_; }

 private:
  HandleTable* handles_ = nullptr;
  Handle handle_;
};

}  // namespace Platform
