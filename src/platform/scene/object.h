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
  HandleTable* handles() const { return handles_; }
  virtual const TypeInfo& Type() const = 0;

 private:
  friend class World;
  Handle handle_;
  HandleTable* handles_ = nullptr;
};

}  // namespace Platform
