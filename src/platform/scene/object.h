#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

#include "platform/scene/slot_map.h"

namespace Platform {

class World;
struct TypeInfo;
class Object;

class HandleTable {
 public:
  Handle Add(Object* object);
  void Remove(Handle handle);
  Object* Get(Handle handle) const {
    Object* const* object = slots_.Find(handle);
    return object ? *object : nullptr;
  }

 private:
  SlotMap<Object*> slots_;
};

// Base of scene objects, components and data assets: everything a Ref can name.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  Handle handle() const { return handle_; }
  // The table its handle is in; null while it is not registered.
  HandleTable* handles() const { return handle_.generation ? Table() : nullptr; }
  virtual const TypeInfo& Type() const = 0;

 protected:
  // The table of the world it is registered in. Objects and components find it through their
  // world rather than each keeping a pointer: a level holds hundreds of thousands of them.
  virtual HandleTable* Table() const = 0;
  // A data asset, which has no world to ask, keeps the table it was registered in.
  virtual void Registered(HandleTable& /*table*/) {}

 private:
  friend class World;
  Handle handle_;
};

}  // namespace Platform
