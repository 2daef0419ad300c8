#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace Platform {

class Object;
class LoadContext;
class DumpContext;
class Remap;

// One reflected field: the single description that loading, copying on
// instantiate and debug dumps all go through.
struct FieldInfo {
  std::string name;
  std::function<void(Object&, const nlohmann::json&, LoadContext&, const std::string& at)> load;
  std::function<nlohmann::json(const Object&, const DumpContext&)> dump;
  std::function<void(Object& dst, const Object& src, const Remap&)> copy;
};

// A method the content can wire to a signal (a button's click, say).
struct MethodInfo {
  std::string name;
  std::function<void(Object&)> call;
};

// Which per-frame callbacks a component type overrides, so the world only
// calls the ones that do something.
enum CallbackBits : unsigned {
  kCallsUpdate = 1u << 0,
  kCallsFixedUpdate = 1u << 1,
  kCallsLateUpdate = 1u << 2,
  kCallsStart = 1u << 3,
};

struct TypeInfo {
  std::string name;
  const TypeInfo* base = nullptr;
  bool isComponent = false;
  unsigned callbacks = 0;
  // The world keeps a list of the live components of this type (World::Live): a type declares
  //   static constexpr bool kListedLive = true;
  bool listedLive = false;
  // A data asset's; a component is made in its world's store, `size` bytes at a place.
  std::function<std::unique_ptr<Object>()> create;
  size_t size = 0;
  size_t align = 0;
  Object* (*construct)(void* place) = nullptr;
  std::vector<FieldInfo> fields;  // base fields first
  std::vector<MethodInfo> methods;

  const FieldInfo* FindField(const std::string& fieldName) const;
  const MethodInfo* FindMethod(const std::string& methodName) const;
  bool IsA(const TypeInfo& other) const;
};

}  // namespace Platform
