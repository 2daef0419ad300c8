/*
 * Registers objects in a slot map of non-owning pointers, yielding handles.
 */
#include "platform/scene/object.h"

namespace Platform {

Handle HandleTable::Add(Object* object) { return slots_.Insert(object); }

void HandleTable::Remove(Handle handle) { slots_.Erase(handle); }

}  // namespace Platform
