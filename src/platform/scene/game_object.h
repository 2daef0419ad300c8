#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/content/reflect.h"
#include "platform/scene/component.h"
#include "platform/scene/component_store.h"
#include "platform/scene/transform.h"

namespace Platform {

class Scene;
class GameObject;

// An object's lists, kept in its world's store (ComponentStore).
using ObjectList = std::vector<GameObject*, StoreAllocator<GameObject*>>;
using ComponentList = std::vector<Component*, StoreAllocator<Component*>>;

// A node of the scene graph: a name, a tag, a layer, an active flag, a
// transform, components and children. The world owns it.
class GameObject final : public Object {
 public:
  // `name` is the world's shared copy (World::Shared).
  GameObject(World& world, const std::string& name);
  ~GameObject() override;

  const TypeInfo& Type() const override;

  const std::string& name() const { return *name_; }
  void SetName(std::string_view name);
  const std::string& tag() const { return *tag_; }
  void SetTag(std::string_view tag);
  bool CompareTag(std::string_view tag) const { return *tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& world() const { return world_; }
  Scene* scene() const { return scene_; }

  GameObject* parent() const { return parent_; }
  const ObjectList& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  GameObject* GetChild(int index) const { return children_.at(static_cast<size_t>(index)); }
  int siblingIndex() const;
  // Moves the object under a new parent (null: a root of its scene).
  void SetParent(GameObject* parent, bool worldPositionStays = true);
  bool IsDescendantOf(const GameObject& ancestor) const;

  // Components live in the world's store (ComponentStore) and go with their object.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    Component& made = Make(sizeof(T), alignof(T), [&](void* place) -> Component* {
      return new (place) T(std::forward<Args>(args)...);
    });
    return static_cast<T&>(Attach(made));
  }
  // A component of a reflected type, made with its defaults.
  Component& AddComponent(const TypeInfo& type);

  const ComponentList& components() const { return components_; }

  // The component as a T, or null. A type reflected as itself is told by its reflected type
  // (a few pointers): the drawing asks a level's every object for a dozen types each frame,
  // where a dynamic_cast each would cost more than the rest of the frame.
  template <class T>
  static T* As(Component* c) {
    if constexpr (requires { typename T::ReflectedBase; }) {
      if constexpr (std::is_base_of_v<Reflect<T, typename T::ReflectedBase>, T>)
        return c->Type().IsA(TypeOf<T>()) ? static_cast<T*>(c) : nullptr;
    }
    return dynamic_cast<T*>(c);
  }
  template <class T>
  T* GetComponent() const {
    for (Component* c : components_)
      if (auto* t = As<T>(c)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    AppendComponents(out);
    return out;
  }
  // Onto the end of `out`: the searches of a tree gather into one list, not one per object.
  template <class T>
  void AppendComponents(std::vector<T*>& out) const {
    for (Component* c : components_)
      if (auto* t = As<T>(c)) out.push_back(t);
  }
  // This object first, then its descendants depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    Visit(includeInactive, [&](const GameObject& go) {
      found = go.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    Visit(includeInactive, [&](const GameObject& go) {
      go.AppendComponents(out);
      return true;
    });
    return out;
  }
  // This object first, then its ancestors, nearest first.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const GameObject* go = this; go; go = go->parent_) {
      if (!includeInactive && !go->activeInHierarchy_) continue;
      if (T* t = go->GetComponent<T>()) return t;
    }
    return nullptr;
  }

  // Depth-first walk in hierarchy order; the visitor returns false to stop.
  // Without includeInactive, inactive objects and everything below them are skipped.
  template <class Fn>
  bool Visit(bool includeInactive, Fn&& fn) const {
    if (!includeInactive && !activeInHierarchy_) return true;
    if (!fn(*this)) return false;
    for (size_t i = 0; i < children_.size(); ++i)
      if (!children_[i]->Visit(includeInactive, fn)) return false;
    return true;
  }

 private:
  friend class World;
  friend class Transform;
  HandleTable* Table() const override;
  // Made in the world's store by `construct` (which makes it at the place it is given), not
  // yet attached; the place goes back if the constructor throws.
  template <class Construct>
  Component& Make(size_t size, size_t align, Construct construct) {
    uint8_t sizeClass = 0;
    void* place = TakePlace(size, align, &sizeClass);
    Component* component;
    try {
      component = construct(place);
    } catch (...) {
      GivePlace(place, sizeClass);
      throw;
    }
    component->sizeClass_ = sizeClass;
    return *component;
  }
  // A component of a reflected type, made with its defaults, not yet attached.
  Component& Place(const TypeInfo& type);
  Component& Attach(Component& component);
  void* TakePlace(size_t size, size_t align, uint8_t* sizeClass);
  void GivePlace(void* place, uint8_t sizeClass);
  // Tells the world that its transform, parent or layer was set.
  void NoteChanged();

  // Laid out small: a level holds tens of thousands of objects, most of them a few bytes
  // of state each.
  World& world_;
  const std::string* name_;  // the world's one copy of each name and tag
  const std::string* tag_;
  uint64_t bornRound_ = 0;  // the physics' change round it was made in
  uint32_t storeIndex_ = 0;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyQueued_ = false;
  bool dying_ = false;
  uint8_t changeNoted_ = 0;  // bit i: in the world's list of changed objects for reader i
  Scene* scene_ = nullptr;
  GameObject* parent_ = nullptr;
  ObjectList children_;
  ComponentList components_;  // owned: each in the world's ComponentStore
  Transform transform_{*this};
};

template <class T>
T* Component::GetComponent() const {
  return gameObject().GetComponent<T>();
}

}  // namespace Platform
