#pragma once

#include <algorithm>
#include <cassert>
#include <functional>
#include <utility>
#include <vector>

#include "platform/scene/object.h"

namespace Platform {

// While a tree is copied: which original became which copy. References into
// the copied tree follow the copy; all others keep their target. A level's
// first frame makes thousands of copies of templates of a few objects each, so
// the pairs are one sorted list rather than a hash map of a node apiece.
class Remap {
 public:
  // Keeps the list's memory for the next copy.
  void Clear() {
    pairs_.clear();
    sorted_ = true;
  }
  // Each original once.
  void Add(const Object* original, Object* copy) {
    pairs_.emplace_back(original, copy);
    sorted_ = false;
  }
  template <class T>
  T* Map(T* original) const {
    if (!original) return nullptr;
    if (!sorted_) Sort();
    const Object* key = original;
    const auto it =
        std::lower_bound(pairs_.begin(), pairs_.end(), key,
                         [](const Pair& p, const Object* k) { return Before(p.first, k); });
    return it == pairs_.end() || it->first != key ? original : static_cast<T*>(it->second);
  }

 private:
  using Pair = std::pair<const Object*, Object*>;
  static bool Before(const Object* a, const Object* b) { return std::less<const Object*>()(a, b); }
  void Sort() const {
    std::sort(pairs_.begin(), pairs_.end(),
              [](const Pair& a, const Pair& b) { return Before(a.first, b.first); });
    assert(std::adjacent_find(pairs_.begin(), pairs_.end(), [](const Pair& a, const Pair& b) {
             return a.first == b.first;
           }) == pairs_.end());
    sorted_ = true;
  }
  mutable std::vector<Pair> pairs_;
  mutable bool sorted_ = true;
};

}  // namespace Platform
