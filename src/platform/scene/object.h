#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

namespace Platform {

class World;
struct TypeInfo;

// Identity of anything the game can destroy. The slot index is reused after a
// destruction; the generation tells a stale handle from the new occupant.
struct Handle {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 never names a live object
  friend bool operator==(Handle a, Handle b) {
    return a.index == b.index && a.generation == b.generation;
  }
};

class Object;

class HandleTable {
 public:
  Handle Add(Object* object);
  void Remove(Handle handle);
  Object* Get(Handle handle) const {
    if (handle.generation == 0 || handle.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[handle.index];
    return slot.generation == handle.generation ? slot.object : nullptr;
  }

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 0;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

// Base of scene objects, components and data assets: everything a Ref can name.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  Handle handle() const { return handle_; }
  HandleTable* handles() const { return handles_; }
  virtual const TypeInfo& Type() const = 0;

 private:
  friend class World;
  Handle handle_;
  HandleTable* handles_ = nullptr;
};

}  // namespace Platform
