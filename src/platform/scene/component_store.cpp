#include "platform/scene/component_store.h"

#include <algorithm>
#include <cassert>

#if defined(__SANITIZE_ADDRESS__)
#define DOMINOES_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DOMINOES_ASAN 1
#endif
#endif
#ifdef DOMINOES_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace Platform {

namespace {

constexpr size_t kBlockBytes = 16384;

// A place given back holds the link to the one given back before it, where the component
// there had its type (the memory its destruction touched last). The address sanitizer sees
// the whole place as freed memory, as it would had the allocator taken it, so a pointer
// kept past its component's destruction is still caught.
std::byte*& Link(std::byte* place) { return *reinterpret_cast<std::byte**>(place); }

void Poison([[maybe_unused]] void* place, [[maybe_unused]] size_t size) {
#ifdef DOMINOES_ASAN
  ASAN_POISON_MEMORY_REGION(place, size);
#endif
}

void Unpoison([[maybe_unused]] void* place, [[maybe_unused]] size_t size) {
#ifdef DOMINOES_ASAN
  ASAN_UNPOISON_MEMORY_REGION(place, size);
#endif
}

}  // namespace

void* ComponentStore::Take(size_t size, size_t align, uint8_t* sizeClass) {
  assert(align <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ && "a component aligned beyond what new gives");
  const size_t cls = ClassOf(size, align);
  *sizeClass = static_cast<uint8_t>(cls);
  if (cls == 0) return ::operator new(size);
  const size_t bytes = cls * kGrain;
  if (pools_.size() <= cls) pools_.resize(cls + 1);
  Pool& pool = pools_[cls];
  std::byte* place = pool.free;
  if (place) {
    Unpoison(place, bytes);
    pool.free = Link(place);
  } else {
    if (pool.blocks.empty() || pool.usedInLast == pool.perBlock) {
      pool.perBlock = std::max<size_t>(16, kBlockBytes / bytes);
      pool.blocks.push_back(std::make_unique<std::byte[]>(pool.perBlock * bytes));
      pool.usedInLast = 0;
    }
    place = pool.blocks.back().get() + pool.usedInLast++ * bytes;
  }
  return place;
}

void ComponentStore::Give(void* place, uint8_t sizeClass) {
  if (sizeClass == 0) {
    ::operator delete(place);
    return;
  }
  assert(sizeClass < pools_.size());
  auto* at = static_cast<std::byte*>(place);
  Pool& pool = pools_[sizeClass];
  Link(at) = pool.free;
  pool.free = at;
  Poison(at, sizeClass * kGrain);
}

}  // namespace Platform
