#pragma once

#include <memory>
#include <new>
#include <type_traits>

#include "platform/content/type_info.h"
#include "platform/scene/component.h"

namespace Platform {

// The values a number field takes from content, beyond its kind; loading
// refuses the others with a located message. A vector's limits hold for each
// of its components.
struct Range {
  double low = 0;
  double high = 0;
  bool lowOpen = false;  // low itself is refused
  bool bounded = false;  // high applies

  static Range Above(double low) { return {low, 0, true, false}; }
  static Range AtLeast(double low) { return {low, 0, false, false}; }
  static Range Between(double low, double high) { return {low, high, false, true}; }
  static Range AboveUpTo(double low, double high) { return {low, high, true, true}; }
};

// A reference field whose object must carry a component of type T.
template <class T>
struct Needs {};

// Builder handed to a type's Describe(): the one list of its fields.
// field() is defined in fields.h, which only the describing .cpp includes.
template <class C>
class Fields {
 public:
  explicit Fields(TypeInfo& info) : info_(info) {}
  template <class V>
  Fields& field(const char* name, V C::*member);
  template <class V>
  Fields& field(const char* name, V C::*member, Range range);
  template <class V, class T>
  Fields& field(const char* name, V C::*member, Needs<T> needs);
  Fields& method(const char* name, void (C::*fn)()) {
    info_.methods.push_back({name, [fn](Object& o) { (static_cast<C&>(o).*fn)(); }});
    return *this;
  }

 private:
  // Loads with the field's codec, then runs check(value, ctx, at).
  template <class V, class Check>
  Fields& add(const char* name, V C::*member, Check check);

  TypeInfo& info_;
};

template <class T>
const TypeInfo& TypeOf();

namespace detail {

template <class T>
constexpr unsigned CallbacksOf() {
  unsigned bits = 0;
  if constexpr (std::is_base_of_v<Component, T>) {
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>)
      bits |= kCallsUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
      bits |= kCallsFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>)
      bits |= kCallsLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::Start), void (Component::*)()>) bits |= kCallsStart;
  }
  return bits;
}

template <class T, class Base>
TypeInfo MakeTypeInfo() {
  TypeInfo info;
  info.name = T::kTypeName;
  info.isComponent = std::is_base_of_v<Component, T>;
  info.callbacks = CallbacksOf<T>();
  if constexpr (requires { T::kListedLive; }) info.listedLive = T::kListedLive;
  if constexpr (requires { Base::kTypeName; }) {
    info.base = &TypeOf<Base>();
    info.fields = info.base->fields;
  }
  if constexpr (!std::is_abstract_v<T>) {
    if constexpr (std::is_base_of_v<Component, T>) {
      info.size = sizeof(T);
      info.align = alignof(T);
      info.construct = [](void* place) -> Object* { return new (place) T(); };
    } else {
      info.create = [] { return std::make_unique<T>(); };
    }
  }
  Fields<T> fields(info);
  T::Describe(fields);
  return info;
}

}  // namespace detail

// Gives a component or data asset its reflected type. A class declares
//   static constexpr const char* kTypeName = "PlayerController";
//   static void Describe(Fields<PlayerController>& f);
// and derives from Reflect<PlayerController> (or Reflect<Self, Base>).
template <class Self, class Base = Component>
class Reflect : public Base {
 public:
  using ReflectedBase = Base;
  const TypeInfo& Type() const override { return TypeOf<Self>(); }
};

template <class T>
const TypeInfo& TypeOf() {
  static const TypeInfo info = detail::MakeTypeInfo<T, typename T::ReflectedBase>();
  return info;
}

// Shared data authored with the content (a domino kind, a material); compared
// by identity.
class DataAsset : public Object {
 public:
  const std::string& assetPath() const { return assetPath_; }
  void SetAssetPath(std::string path) { assetPath_ = std::move(path); }

 protected:
  HandleTable* Table() const override { return table_; }
  void Registered(HandleTable& table) override { table_ = &table; }

 private:
  std::string assetPath_;
  HandleTable* table_ = nullptr;
};

}  // namespace Platform
