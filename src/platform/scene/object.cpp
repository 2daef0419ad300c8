#include "platform/scene/object.h"

namespace Platform {

Handle HandleTable::Add(Object* object) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  Slot& slot = slots_[index];
  slot.object = object;
  if (++slot.generation == 0) slot.generation = 1;
  return {index, slot.generation};
}

void HandleTable::Remove(Handle handle) {
  assert(Get(handle) && "removing a handle that is not live");
  Slot& slot = slots_[handle.index];
  slot.object = nullptr;
  if (++slot.generation == 0) slot.generation = 1;
  free_.push_back(handle.index);
}

}  // namespace Platform
