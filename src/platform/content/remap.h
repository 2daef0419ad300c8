#pragma once

#include <unordered_map>

#include "platform/scene/object.h"

namespace Platform {

// While a tree is copied: which original became which copy. References into
// the copied tree follow the copy; all others keep their target.
class Remap {
 public:
  void Add(const Object* original, Object* copy) { map_[original] = copy; }
  template <class T>
  T* Map(T* original) const {
    if (!original) return nullptr;
    auto it = map_.find(original);
    return it == map_.end() ? original : static_cast<T*>(it->second);
  }

 private:
  std::unordered_map<const Object*, Object*> map_;
};

}  // namespace Platform
