#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace Platform {

// The memory a world's components live in: places of one size (a multiple of 8 bytes) in
// blocks that never move, a place left by a destroyed component taken first by the next of
// its size. A level's unload destroys tens of thousands of components at once, and the
// allocator's work for each, one by one, was a good part of its cost; a domino's fifteen
// parts also cost no allocator header or rounding each. Sizes beyond the largest place, and
// types aligned to more than a place is, come from the allocator as before.
class ComponentStore {
 public:
  static constexpr size_t kGrain = alignof(void*);
  static constexpr size_t kLargest = 1024;
  static_assert(kLargest / kGrain <= 255, "a size class is a byte");

  ComponentStore() = default;
  ComponentStore(const ComponentStore&) = delete;
  ComponentStore& operator=(const ComponentStore&) = delete;

  // A place for `size` bytes, and the size class to give it back under (0: the allocator's).
  void* Take(size_t size, size_t align, uint8_t* sizeClass);
  void Give(void* place, uint8_t sizeClass);

 private:
  struct Pool {
    std::vector<std::unique_ptr<std::byte[]>> blocks;
    size_t perBlock = 0;
    size_t usedInLast = 0;      // places handed out of the last block
    std::byte* free = nullptr;  // the last place given back; each names the one before
  };
  std::vector<Pool> pools_;  // by size class, 1 for kGrain bytes
};

}  // namespace Platform
