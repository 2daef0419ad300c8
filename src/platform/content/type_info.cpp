/*
 * Looks up reflected members by name and tests descent along the base chain.
 */
#include "platform/content/type_info.h"

namespace Platform {

// No walk up the bases: MakeTypeInfo copies their fields into each type.
const FieldInfo* TypeInfo::FindField(const std::string& fieldName) const {
  for (const FieldInfo& field : fields)
    if (field.name == fieldName) return &field;
  return nullptr;
}

// Methods are not copied down, so the chain is searched, nearest type first.
const MethodInfo* TypeInfo::FindMethod(const std::string& methodName) const {
  for (const TypeInfo* type = this; type; type = type->base)
    for (const MethodInfo& method : type->methods)
      if (method.name == methodName) return &method;
  return nullptr;
}

// Compares addresses, relying on TypeOf keeping one TypeInfo per type; a type is also itself.
bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* type = this; type; type = type->base)
    if (type == &other) return true;
  return false;
}

}  // namespace Platform
