#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace Platform {

// The memory a world's components live in (and a physics' records): places of one size (a
// multiple of 8 bytes) in blocks that never move, a place left by a destroyed component taken
// first by the next of its size. A level's unload destroys tens of thousands of components at
// once, and the allocator's work for each, one by one, was a good part of its cost; a domino's
// fifteen parts also cost no allocator header or rounding each. Sizes beyond the largest place,
// and types aligned to more than a place is, come from the allocator as before.
class ComponentStore {
 public:
  static constexpr size_t kGrain = 8;
  static constexpr size_t kLargest = 1024;
  static_assert(kLargest / kGrain <= 255, "a size class is a byte");

  ComponentStore() = default;
  ComponentStore(const ComponentStore&) = delete;
  ComponentStore& operator=(const ComponentStore&) = delete;

  // A place for `size` bytes, and the size class to give it back under (0: the allocator's).
  void* Take(size_t size, size_t align, uint8_t* sizeClass);
  void Give(void* place, uint8_t sizeClass);
  // The size class Take gives for a size and an alignment.
  static uint8_t ClassOf(size_t size, size_t align) {
    if (size > kLargest || align > kGrain) return 0;
    return static_cast<uint8_t>((std::max<size_t>(size, 1) + kGrain - 1) / kGrain);
  }

 private:
  struct Pool {
    std::vector<std::unique_ptr<std::byte[]>> blocks;
    size_t perBlock = 0;
    size_t usedInLast = 0;      // places handed out of the last block
    std::byte* free = nullptr;  // the last place given back; each names the one before
  };
  std::vector<Pool> pools_;  // by size class, 1 for kGrain bytes
};

// Lists kept in a world's store: an object's components and children, so that a level's
// unload gives their memory back to the store rather than to the allocator, one by one.
template <class T>
class StoreAllocator {
 public:
  using value_type = T;
  using propagate_on_container_copy_assignment = std::true_type;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;

  explicit StoreAllocator(ComponentStore& store) : store_(&store) {}
  template <class U>
  StoreAllocator(const StoreAllocator<U>& other) : store_(other.store()) {}  // NOLINT

  T* allocate(size_t n) {
    uint8_t sizeClass = 0;
    return static_cast<T*>(store_->Take(n * sizeof(T), alignof(T), &sizeClass));
  }
  void deallocate(T* p, size_t n) {
    store_->Give(p, ComponentStore::ClassOf(n * sizeof(T), alignof(T)));
  }
  ComponentStore* store() const { return store_; }
  friend bool operator==(const StoreAllocator& a, const StoreAllocator& b) {
    return a.store_ == b.store_;
  }

 private:
  ComponentStore* store_;
};

}  // namespace Platform
