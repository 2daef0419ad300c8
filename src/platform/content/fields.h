/*
 * Gives a described member three operations built from its Codec: Load checks JSON and stores the
 * value, Dump writes it out, Copy carries it to another object. Fields<C>::add wraps them in
 * lambdas that take a plain Object, and the field overloads add a check that runs right after
 * Load. A "#" reference may name an object not built yet, so its lookup is queued with
 * LoadContext::Defer. Queued closures hold the addresses of the member and of the context, so
 * neither may move or die before ResolveDeferred has run. Checks on such references are queued
 * after the lookup and rely on that order.
 */
#pragma once

// Field codecs: how each kind of reflected field is read from content, copied
// on instantiate and written to a dump. Included by the .cpp files that
// describe their types.

#include <fmt/core.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/content/asset_database.h"
#include "platform/content/load_context.h"
#include "platform/content/reflect.h"
#include "platform/content/remap.h"
#include "platform/math/ease.h"
#include "platform/math/quat.h"
#include "platform/math/rgba.h"
#include "platform/math/vec.h"
#include "platform/scene/game_object.h"
#include "platform/signal/signal.h"

namespace Platform {

using nlohmann::json;

// Names for an enum's values in content: specialise with
//   static constexpr std::pair<E, const char*> kNames[] = {...};
template <class E>
struct EnumNames;

// Declared but not defined, so describing a member of a type without a codec fails to compile.
// Enable gives the partial specialisations below a place for their type conditions.
template <class V, class Enable = void>
struct Codec;

// Takes true or false alone; 0, 1 and "true" are refused.
template <>
struct Codec<bool> {
  static void Load(bool& v, const json& j, LoadContext& ctx, const std::string& at) {
    if (!j.is_boolean()) ctx.Fail(at, "expected true or false");
    v = j.get<bool>();
  }
  static json Dump(const bool& v, const DumpContext&) { return v; }
  static void Copy(bool& d, const bool& s, const Remap&) { d = s; }
};

namespace detail {
// A number that a float holds: finite and within its range, so that the
// conversion neither overflows nor turns into infinity.
inline bool FitsFloat(const json& j) {
  // Answers without failing, so a caller can test a number before it spells out a place for the
  // message. 1e39 is finite as a double but beyond the largest float, about 3.4e38, so it does not
  // fit.
  if (!j.is_number()) return false;
  const double d = j.get<double>();
  return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max();
}
inline float FloatFrom(const json& j, LoadContext& ctx, const std::string& at) {
  // Tested apart from the range so that a string and a number that is too large get different
  // messages.
  if (!j.is_number()) ctx.Fail(at, "expected a number");
  if (!FitsFloat(j)) ctx.Fail(at, "expected a number from -3.4e38 to 3.4e38");
  return static_cast<float>(j.get<double>());
}
}  // namespace detail

template <>
struct Codec<int> {
  static void Load(int& v, const json& j, LoadContext& ctx, const std::string& at) {
    // True for signed and unsigned integers, but not for 3.0, which the parser stores as a
    // floating-point number.
    if (!j.is_number_integer()) ctx.Fail(at, "expected a whole number");
    constexpr int kLow = std::numeric_limits<int>::min();
    constexpr int kHigh = std::numeric_limits<int>::max();
    // An unsigned value is compared as unsigned, because 18446744073709551615 read as int64 would
    // turn into -1 and pass. Both bounds are tested in 64 bits, so 3000000000 is refused instead
    // of wrapping.
    const bool fits = j.is_number_unsigned()
                          ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(kHigh)
                          : j.get<std::int64_t>() >= kLow && j.get<std::int64_t>() <= kHigh;
    if (!fits) ctx.Fail(at, "expected a whole number from -2147483648 to 2147483647");
    // The value is known to fit an int here, so reading it as int64 is exact for the unsigned case
    // too.
    v = static_cast<int>(j.get<std::int64_t>());
  }
  static json Dump(const int& v, const DumpContext&) { return v; }
  static void Copy(int& d, const int& s, const Remap&) { d = s; }
};

// Whole numbers are taken as well: 3 loads as 3.0.
template <>
struct Codec<float> {
  static void Load(float& v, const json& j, LoadContext& ctx, const std::string& at) {
    v = detail::FloatFrom(j, ctx, at);
  }
  static json Dump(const float& v, const DumpContext&) { return v; }
  static void Copy(float& d, const float& s, const Remap&) { d = s; }
};

template <>
struct Codec<std::string> {
  static void Load(std::string& v, const json& j, LoadContext& ctx, const std::string& at) {
    if (!j.is_string()) ctx.Fail(at, "expected a string");
    v = j.get<std::string>();
  }
  static json Dump(const std::string& v, const DumpContext&) { return v; }
  static void Copy(std::string& d, const std::string& s, const Remap&) { d = s; }
};

namespace detail {
// Two to four numbers of a vector, a rotation or a colour. A scene holds thousands of them, so
// nothing is allocated for them and the place of one is spelled out only when it is bad.
struct FloatList {
  // Slots from count on stay 0, so a reader that accepts three or four numbers must ask size()
  // before it uses the fourth.
  std::array<float, 4> values{};
  size_t count = 0;
  size_t size() const { return count; }
  float operator[](size_t i) const { return values[i]; }
};
inline FloatList Floats(const json& j, LoadContext& ctx, const std::string& at, size_t minCount,
                        size_t maxCount, const char* expected) {
  // The fixed limit of 4 protects the array even if a caller passes a larger maxCount.
  if (!j.is_array() || j.size() < minCount || j.size() > maxCount || j.size() > 4)
    ctx.Fail(at, expected);
  FloatList out;
  for (size_t i = 0; i < j.size(); ++i) {
    const json& number = j[i];
    // The good case converts directly. FloatFrom is reached just for a bad number, where it fails
    // with the element's own place, such as ".../position/1".
    out.values[out.count++] = FitsFloat(number)
                                  ? static_cast<float>(number.get<double>())
                                  : FloatFrom(number, ctx, at + "/" + std::to_string(i));
  }
  return out;
}
}  // namespace detail

template <>
struct Codec<Vec2> {
  static void Load(Vec2& v, const json& j, LoadContext& ctx, const std::string& at) {
    auto f = detail::Floats(j, ctx, at, 2, 2, "expected [x, y]");
    v = {f[0], f[1]};
  }
  static json Dump(const Vec2& v, const DumpContext&) { return json::array({v.x, v.y}); }
  static void Copy(Vec2& d, const Vec2& s, const Remap&) { d = s; }
};

template <>
struct Codec<Vec3> {
  static void Load(Vec3& v, const json& j, LoadContext& ctx, const std::string& at) {
    auto f = detail::Floats(j, ctx, at, 3, 3, "expected [x, y, z]");
    v = {f[0], f[1], f[2]};
  }
  static json Dump(const Vec3& v, const DumpContext&) { return json::array({v.x, v.y, v.z}); }
  static void Copy(Vec3& d, const Vec3& s, const Remap&) { d = s; }
};

// Rotations are authored as Euler angles in degrees; four numbers are taken as
// a quaternion (x, y, z, w).
template <>
struct Codec<Quat> {
  static void Load(Quat& v, const json& j, LoadContext& ctx, const std::string& at) {
    auto f = detail::Floats(j, ctx, at, 3, 4, "expected Euler angles [x, y, z] in degrees");
    // The count alone decides the meaning: three numbers are angles, and four fall through to the
    // quaternion below.
    if (f.size() == 3) {
      v = Euler({f[0], f[1], f[2]});
      return;
    }
    // In double: the squares of large floats would overflow.
    const double length = std::sqrt(double(f[0]) * f[0] + double(f[1]) * f[1] +
                                    double(f[2]) * f[2] + double(f[3]) * f[3]);
    // Below this a quaternion names no rotation at all.
    if (length < 1e-5) ctx.Fail(at, "expected a rotation quaternion [x, y, z, w], not zero");
    // Dividing by the length makes it a unit quaternion, so [0, 0, 0, 2] loads as (0, 0, 0, 1) and
    // authors need not normalise.
    v = Quat{static_cast<float>(f[0] / length), static_cast<float>(f[1] / length),
             static_cast<float>(f[2] / length), static_cast<float>(f[3] / length)};
  }
  // Written as Euler angles whatever form was loaded, so a rotation authored with four numbers is
  // dumped with three.
  static json Dump(const Quat& v, const DumpContext&) {
    const Vec3 e = ToEuler(v);
    return json::array({e.x, e.y, e.z});
  }
  static void Copy(Quat& d, const Quat& s, const Remap&) { d = s; }
};

template <>
struct Codec<Rgba> {
  static void Load(Rgba& v, const json& j, LoadContext& ctx, const std::string& at) {
    // A string is read as hex and never reaches the list form below.
    if (j.is_string()) {
      auto c = Rgba::FromHex(j.get<std::string>());
      if (!c) ctx.Fail(at, "expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
      v = *c;
      return;
    }
    auto f = detail::Floats(j, ctx, at, 3, 4, "expected a colour [r, g, b, a] or \"#rrggbb\"");
    // Three numbers mean an opaque colour: [1, 0.5, 0] gets alpha 1.
    v = {f[0], f[1], f[2], f.size() == 4 ? f[3] : 1.0f};
  }
  static json Dump(const Rgba& v, const DumpContext&) { return json::array({v.r, v.g, v.b, v.a}); }
  static void Copy(Rgba& d, const Rgba& s, const Remap&) { d = s; }
};

template <>
struct Codec<Ease> {
  static void Load(Ease& v, const json& j, LoadContext& ctx, const std::string& at) {
    // Anything but a string becomes an empty optional, so a wrong type and an unknown name end in
    // the same message.
    auto e = j.is_string() ? EaseFromName(j.get<std::string>()) : std::nullopt;
    if (!e) ctx.Fail(at, "expected an ease name such as \"OutQuad\"");
    v = *e;
  }
  static json Dump(const Ease& v, const DumpContext&) { return EaseName(v); }
  static void Copy(Ease& d, const Ease& s, const Remap&) { d = s; }
};

// Works for an enum that has an EnumNames specialisation, which must be visible where the field is
// described. Names are compared exactly, and the first match wins.
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Load(E& v, const json& j, LoadContext& ctx, const std::string& at) {
    // Collects the names while searching. The message is complete only if no name matched, which
    // is the one case that uses it.
    std::string expected = "expected one of";
    for (const auto& [value, name] : EnumNames<E>::kNames) {
      if (j.is_string() && j.get<std::string>() == name) {
        v = value;
        return;
      }
      expected += std::string(" \"") + name + "\"";
    }
    ctx.Fail(at, expected);
  }
  static json Dump(const E& v, const DumpContext&) {
    for (const auto& [value, name] : EnumNames<E>::kNames)
      if (value == v) return name;
    // A value missing from kNames is dumped as its number instead of being lost.
    return static_cast<int>(v);
  }
  static void Copy(E& d, const E& s, const Remap&) { d = s; }
};

// A reference to a scene object ("#Root/Child") or, for a template object, to a
// template file ("Prefabs/Domino").
template <>
struct Codec<Ref<GameObject>> {
  static void Load(Ref<GameObject>& v, const json& j, LoadContext& ctx, const std::string& at) {
    if (j.is_null()) {
      v = nullptr;
      return;
    }
    if (!j.is_string()) ctx.Fail(at, "expected a reference \"#Root/Child\" or a template path");
    const std::string path = j.get<std::string>();
    if (!path.empty() && path[0] == '#') {
      // path and at are captured by value because they end with this call, v and ctx by reference
      // because they are still needed when the file is resolved.
      ctx.Defer([&v, path, at, &ctx] { v = ctx.ResolvePath(path, at); });
    } else {
      // Loaded at once, which may start a nested load. The reference then names the shared
      // template itself, not a copy. An empty path also comes here and is refused by the path
      // check in Template.
      v = &ctx.assets().Template(path, ctx, at);
    }
  }
  static json Dump(const Ref<GameObject>& v, const DumpContext& ctx) {
    return v ? json(ctx.PathOf(*v)) : json(nullptr);
  }
  static void Copy(Ref<GameObject>& d, const Ref<GameObject>& s, const Remap& r) {
    // Goes through the Remap instead of a plain assignment, so that the Remap decides what the new
    // object refers to.
    d = r.Map(s.get());
  }
};

// A component on a referenced scene object, or a data asset by path. A template
// path ("Prefabs/Feedbacks/Pick") names the component on that template's root:
// every copy of the referring object shares it.
template <class T>
struct Codec<Ref<T>,
             std::enable_if_t<std::is_base_of_v<Component, T> || std::is_base_of_v<DataAsset, T>>> {
  static void Load(Ref<T>& v, const json& j, LoadContext& ctx, const std::string& at) {
    if (j.is_null()) {
      v = nullptr;
      return;
    }
    if (!j.is_string()) ctx.Fail(at, "expected a reference");
    const std::string path = j.get<std::string>();
    // Settled at compile time, so for an asset type the "#" form is not considered: such a path
    // goes to Asset, whose path check refuses the "#".
    if constexpr (std::is_base_of_v<DataAsset, T>) {
      DataAsset& asset = ctx.assets().Asset(path, ctx, at);
      // Asset returns the base type for whatever the file declares, so the concrete type has to be
      // tested here. On a mismatch the message names both types.
      T* typed = dynamic_cast<T*>(&asset);
      if (!typed)
        ctx.Fail(at, path + " is a " + asset.Type().name + ", expected a " + T::kTypeName);
      v = typed;
    } else if (path.empty()) {
      ctx.Fail(at, "expected a reference \"#Root/Child\" or a template path");
    } else if (path[0] != '#') {
      // The template is loaded first, then the component is looked up on its root object.
      T* c = ctx.assets().Template(path, ctx, at).template GetComponent<T>();
      if (!c) ctx.Fail(at, path + " has no " + T::kTypeName + " on its root");
      v = c;
    } else {
      // Both lookups wait, since the object may come later in the file and the component may be
      // added by an entry not yet read.
      ctx.Defer([&v, path, at, &ctx] {
        GameObject* go = ctx.ResolvePath(path, at);
        T* c = go->GetComponent<T>();
        if (!c) ctx.Fail(at, path + " has no " + T::kTypeName);
        v = c;
      });
    }
  }
  // An asset is written as its path, a component as its object's path plus a type, as in
  // "Scenes/Main#Root/Child:VirtualCamera". The name comes from the component's real type, which
  // may derive from T.
  static json Dump(const Ref<T>& v, const DumpContext& ctx) {
    if (!v) return nullptr;
    if constexpr (std::is_base_of_v<DataAsset, T>) {
      return v->assetPath();
    } else {
      return ctx.PathOf(v->gameObject()) + ":" + v->Type().name;
    }
  }
  static void Copy(Ref<T>& d, const Ref<T>& s, const Remap& r) { d = r.Map(s.get()); }
};

template <class V>
struct Codec<std::vector<V>> {
  static void Load(std::vector<V>& v, const json& j, LoadContext& ctx, const std::string& at) {
    if (!j.is_array()) ctx.Fail(at, "expected a list");
    // Deferred references point into the elements, so the list must not move.
    v.clear();
    // Sized once, before any element loads, and nothing may grow or shrink the list until the
    // references are resolved. Clearing first means that no element keeps a value from before. V
    // cannot be bool, because the elements of std::vector<bool> do not bind to bool&.
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i)
      Codec<V>::Load(v[i], j[i], ctx, at + "/" + std::to_string(i));
  }
  static json Dump(const std::vector<V>& v, const DumpContext& ctx) {
    json out = json::array();
    for (const V& e : v) out.push_back(Codec<V>::Dump(e, ctx));
    return out;
  }
  static void Copy(std::vector<V>& d, const std::vector<V>& s, const Remap& r) {
    // Elements are copied through their own codec, so references inside a list are remapped too;
    // assigning the vector would skip that.
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) Codec<V>::Copy(d[i], s[i], r);
  }
};

// Listeners wired in content: [{"target": "#Canvas/Panel", "type": "LevelSelector",
// "method": "LoadScene"}]. Listeners added at run time are neither loaded,
// copied nor dumped.
template <class... Args>
struct Codec<Signal<Args...>> {
  static void Load(Signal<Args...>& v, const json& j, LoadContext& ctx, const std::string& at) {
    if (!j.is_array()) ctx.Fail(at, "expected a list of listeners");
    // The listed listeners replace the wired ones, so an entry on a template copy drops those the
    // template wired instead of adding to them.
    v.ClearWired();
    for (size_t i = 0; i < j.size(); ++i) {
      const std::string here = at + "/" + std::to_string(i);
      const json& e = j[i];
      // contains comes before the indexing because operator[] on a const json requires the key to
      // exist.
      if (!e.is_object() || !e.contains("target") || !e.contains("type") || !e.contains("method") ||
          !e["target"].is_string() || !e["type"].is_string() || !e["method"].is_string())
        ctx.Fail(here, "expected {\"target\": \"#...\", \"type\": ..., \"method\": ...}");
      // The strings are copied into the closure, since it runs after this loop has ended. One
      // closure is queued per listener, each with its own place for messages.
      ctx.Defer([&v, &ctx, here, target = e["target"].get<std::string>(),
                 type = e["type"].get<std::string>(), method = e["method"].get<std::string>()] {
        GameObject* go = ctx.ResolvePath(target, here + "/target");
        for (Component* c : go->components()) {
          // Compared by exact type name, so naming a base type does not match. The first component
          // that matches is used.
          if (c->Type().name != type) continue;
          const MethodInfo* m = c->Type().FindMethod(method);
          if (!m) ctx.Fail(here + "/method", type + " has no method " + method);
          v.AddWired(c, m);
          // Leaves the closure, so the Fail below is reached only when no component had the type.
          return;
        }
        ctx.Fail(here + "/type", target + " has no " + type);
      });
    }
  }
  static json Dump(const Signal<Args...>& v, const DumpContext& ctx) {
    json out = json::array();
    for (const auto& w : v.wired()) {
      // A listener whose target no longer exists is left out of the dump.
      if (!w.target) continue;
      // The cast relies on wired targets being components, which is what Load wires.
      auto* c = static_cast<Component*>(w.target.get());
      out.push_back({{"target", ctx.PathOf(c->gameObject())},
                     {"type", c->Type().name},
                     {"method", w.method->name}});
    }
    return out;
  }
  static void Copy(Signal<Args...>& d, const Signal<Args...>& s, const Remap& r) {
    d.ClearWired();
    // The method belongs to the type and is shared as it is; the target is remapped like any other
    // reference.
    for (const auto& w : s.wired()) d.AddWired(r.Map(w.target.get()), w.method);
  }
};

namespace detail {

inline void CheckRange(double v, const Range& r, bool whole, LoadContext& ctx,
                       const std::string& at) {
  // lowOpen excludes the low end itself, while the high end is included whenever there is one.
  // With low 0 and lowOpen, 0 fails and 0.1 passes; without bounded, high is ignored.
  const bool holds = (r.lowOpen ? v > r.low : v >= r.low) && (!r.bounded || v <= r.high);
  if (holds) return;
  const char* kind = whole ? "a whole number" : "a number";
  if (r.bounded && r.lowOpen)
    ctx.Fail(at, fmt::format("expected {} above {} and at most {}", kind, r.low, r.high));
  if (r.bounded) ctx.Fail(at, fmt::format("expected {} from {} to {}", kind, r.low, r.high));
  ctx.Fail(at, fmt::format("expected {} {} {}", kind, r.lowOpen ? "above" : "of at least", r.low));
}

// Picks the check by the member's type and hands over to the overload above, whose extra `whole`
// argument tells the two apart.
template <class V>
void CheckRange(const V& v, const Range& r, LoadContext& ctx, const std::string& at) {
  if constexpr (std::is_same_v<V, int>) {
    CheckRange(v, r, true, ctx, at);
  } else if constexpr (std::is_same_v<V, float>) {
    CheckRange(v, r, false, ctx, at);
  } else if constexpr (std::is_same_v<V, Vec3>) {
    // Each axis is checked on its own and its index added to the place: with a range from -1000 to
    // 1000, (1, 1200, 1) fails at ".../1".
    const float parts[] = {v.x, v.y, v.z};
    for (size_t i = 0; i < 3; ++i)
      CheckRange(parts[i], r, false, ctx, at + "/" + std::to_string(i));
  } else {
    // The condition depends on V, so it fires only when a range is put on a member of an
    // unsupported type, not whenever the header is included.
    static_assert(std::is_same_v<V, float>, "a range applies to whole numbers, numbers and Vec3");
  }
}

}  // namespace detail

template <class C>
template <class V, class Check>
Fields<C>& Fields<C>::add(const char* name, V C::*member, Check check) {
  // The lambdas cast the Object to C without a test, so a FieldInfo may be used only on objects of
  // the type it was described for. Load stores the value before check sees it, so a failed check
  // leaves the member changed and relies on the exception to abandon the load.
  info_.fields.push_back(
      FieldInfo{name,
                [member, check](Object& o, const json& j, LoadContext& ctx, const std::string& at) {
                  V& value = static_cast<C&>(o).*member;
                  Codec<V>::Load(value, j, ctx, at);
                  check(value, j, ctx, at);
                },
                [member](const Object& o, const DumpContext& ctx) {
                  return Codec<V>::Dump(static_cast<const C&>(o).*member, ctx);
                },
                [member](Object& d, const Object& s, const Remap& r) {
                  Codec<V>::Copy(static_cast<C&>(d).*member, static_cast<const C&>(s).*member, r);
                }});
  return *this;
}

template <class C>
template <class V>
Fields<C>& Fields<C>::field(const char* name, V C::*member) {
  return add(name, member, [](V&, const json&, LoadContext&, const std::string&) {});
}

template <class C>
template <class V>
Fields<C>& Fields<C>::field(const char* name, V C::*member, Range range) {
  // The range is captured by value because the lambda is kept in the FieldInfo long after this
  // call returns.
  return add(name, member, [range](V& v, const json&, LoadContext& ctx, const std::string& at) {
    detail::CheckRange(v, range, ctx, at);
  });
}

// Checked once every reference of the file is resolved, so it also holds for
// references to objects further on.
template <class C>
template <class V, class T>
Fields<C>& Fields<C>::field(const char* name, V C::*member, Needs<T>) {
  static_assert(std::is_same_v<V, Ref<GameObject>>, "Needs applies to object references");
  return add(name, member, [](V& v, const json& j, LoadContext& ctx, const std::string& at) {
    // Load has already refused anything but null or a string, so this returns for null, which has
    // no object to check.
    if (!j.is_string()) return;
    // Queued after the closure Load may have queued for the same member, so v is filled in by the
    // time this runs. For a template path it was set at once.
    ctx.Defer([&v, &ctx, at, path = j.get<std::string>()] {
      if (v && !v->template GetComponent<T>())
        ctx.Fail(at, path + " has no " + std::string(T::kTypeName));
    });
  });
}

}  // namespace Platform
