#pragma once

#include <cassert>
#include <cstdint>
#include <utility>
#include <vector>

namespace Platform {

// Identity of anything the game can destroy. The slot index is reused after a
// destruction; the generation tells a stale handle from the new occupant.
struct Handle {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 never names a live object
  friend bool operator==(Handle a, Handle b) {
    return a.index == b.index && a.generation == b.generation;
  }
};

// Values named by handles (slot index plus generation), for every table of handles the engine
// keeps. A freed slot is reused under the next generation, so a handle to what it held reads
// empty. A slot whose generation has run through every value is retired instead of reused:
// generations of a slot only ever grow, so no old handle can name a later value, and the
// generation 0 of an empty handle never names anything. (Tests use a narrow Generation to
// reach the wrap.)
template <class T, class Generation = uint32_t>
class SlotMap {
 public:
  Handle Insert(T value) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<uint32_t>(slots_.size());
      slots_.emplace_back();
      // Room for every slot to be freed, so that erasing never allocates: a level's unload
      // erases tens of thousands at once, and growing this list then made the allocator
      // sweep everything that unload had freed so far.
      if (free_.capacity() < slots_.capacity()) free_.reserve(slots_.capacity());
    }
    Slot& slot = slots_[index];
    slot.value = std::move(value);
    slot.live = true;
    return {index, slot.generation};
  }

  void Erase(Handle handle) {
    assert(Find(handle) && "erasing a handle that is not live");
    Slot& slot = slots_[handle.index];
    slot.value = T{};
    slot.live = false;
    if (++slot.generation != 0) free_.push_back(handle.index);
  }

  T* Find(Handle handle) {
    if (handle.index >= slots_.size()) return nullptr;
    Slot& slot = slots_[handle.index];
    return slot.live && slot.generation == handle.generation ? &slot.value : nullptr;
  }
  const T* Find(Handle handle) const { return const_cast<SlotMap*>(this)->Find(handle); }

  // The live value in a slot, by index alone.
  T& At(uint32_t index) {
    assert(index < slots_.size() && slots_[index].live);
    return slots_[index].value;
  }
  Handle HandleAt(uint32_t index) const { return {index, slots_[index].generation}; }

 private:
  struct Slot {
    T value{};
    Generation generation = 1;
    bool live = false;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

}  // namespace Platform
