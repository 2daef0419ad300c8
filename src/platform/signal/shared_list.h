#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace Platform {

// A list a signal shares with its raises under way: one allocation, its count of holders and
// of items first, then the items, so an empty list is a null pointer and a copy is a count
// raised. A change made while another holder has the list gives this holder a list of its
// own, and the others keep the items they had. A level's unload destroys tens of thousands
// of signals with a listener each; every allocation it frees is one the allocator sweeps.
template <class T>
class SharedList {
 public:
  SharedList() = default;
  SharedList(const SharedList& other) noexcept : block_(other.block_) {
    if (block_) ++block_->holders;
  }
  SharedList& operator=(const SharedList&) = delete;
  ~SharedList() { Release(); }

  size_t size() const { return block_ ? block_->size : 0; }
  const T* begin() const { return block_ ? Items(block_) : nullptr; }
  const T* end() const { return begin() + size(); }
  const T& operator[](size_t i) const { return begin()[i]; }

  void Add(T item) {
    T* items = Own(size() + 1);
    new (items + block_->size) T(std::move(item));
    ++block_->size;
  }
  void Erase(size_t at) {
    T* items = Own(size());
    const size_t last = block_->size - 1;
    for (size_t i = at; i < last; ++i) items[i] = std::move(items[i + 1]);
    items[last].~T();
    block_->size = static_cast<uint32_t>(last);
  }
  // Keeps the order of those that stay; a list with none to erase is left as it is, shared or
  // not.
  template <class Pred>
  void EraseIf(Pred pred) {
    const size_t first = static_cast<size_t>(std::find_if(begin(), end(), pred) - begin());
    if (first == size()) return;
    T* items = Own(size());
    size_t kept = first;
    for (size_t i = first; i < block_->size; ++i) {
      if (pred(items[i])) continue;
      if (kept != i) items[kept] = std::move(items[i]);
      ++kept;
    }
    for (size_t i = kept; i < block_->size; ++i) items[i].~T();
    block_->size = static_cast<uint32_t>(kept);
  }
  void Clear() {
    Release();
    block_ = nullptr;
  }

 private:
  // A block has room for the power of two at or above the most items it has held, so the room
  // needs no count of its own.
  struct Block {
    uint32_t holders;
    uint32_t size;
  };
  static constexpr size_t kItemsAt = (sizeof(Block) + alignof(T) - 1) / alignof(T) * alignof(T);
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

  static T* Items(Block* block) {
    return std::launder(reinterpret_cast<T*>(reinterpret_cast<std::byte*>(block) + kItemsAt));
  }
  static size_t Room(size_t items) { return std::bit_ceil(items); }

  // The items of a block this list holds alone, with room for `wanted`.
  T* Own(size_t wanted) {
    if (block_ && block_->holders == 1 && wanted <= Room(block_->size)) return Items(block_);
    auto* fresh = static_cast<Block*>(::operator new(kItemsAt + Room(wanted) * sizeof(T)));
    fresh->holders = 1;
    fresh->size = 0;
    if (block_) {
      // Moved out of a block held alone, copied out of a shared one.
      const bool alone = block_->holders == 1;
      T* from = Items(block_);
      for (size_t i = 0; i < block_->size; ++i) {
        if (alone) {
          new (Items(fresh) + i) T(std::move(from[i]));
        } else {
          new (Items(fresh) + i) T(from[i]);
        }
      }
      fresh->size = block_->size;
      Release();
    }
    block_ = fresh;
    return Items(block_);
  }

  void Release() {
    if (!block_ || --block_->holders > 0) return;
    T* items = Items(block_);
    for (size_t i = 0; i < block_->size; ++i) items[i].~T();
    ::operator delete(block_);
  }

  Block* block_ = nullptr;
};

}  // namespace Platform
