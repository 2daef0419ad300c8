/*
 * Keeps one scene object's state and tells its world when the name, layer, parent or active flag
 * changes. Components are built in places taken from the world's store, then attached; the
 * destructor gives those places back, so the store must outlive the object.
 */
#include "platform/scene/game_object.h"

#include <algorithm>
#include <cassert>

#include "platform/scene/world.h"

namespace Platform {

GameObject::GameObject(World& world, const std::string& name)
    : world_(world),
      name_(&name),
      tag_(&world.untagged()),
      children_(StoreAllocator<GameObject*>(world.componentStore_)),
      components_(StoreAllocator<Component*>(world.componentStore_)) {}

HandleTable* GameObject::Table() const { return &world_.handles(); }

void GameObject::SetName(std::string_view name) {
  if (*name_ == name) return;
  name_ = &world_.Shared(name);
  world_.NoteChangedFor(World::kDrawReader, *this);
}

void GameObject::SetTag(std::string_view tag) { tag_ = &world_.Shared(tag); }

GameObject::~GameObject() {
  for (Component* c : components_) {
    // Read before the destructor runs, because the component's fields are gone by the time its
    // place is given back.
    const uint8_t sizeClass = c->sizeClass_;
    c->~Component();
    GivePlace(c, sizeClass);
  }
}

const TypeInfo& GameObject::Type() const {
  static const TypeInfo info = [] {
    TypeInfo t;
    t.name = "GameObject";
    return t;
  }();
  return info;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_.RefreshActivation(*this);
}

// Searches the list on each call, so the cost grows with the number of siblings.
int GameObject::siblingIndex() const {
  auto indexIn = [this](const auto& list) {
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
  };
  return parent_ ? indexIn(parent_->children_) : indexIn(scene_->roots());
}

bool GameObject::IsDescendantOf(const GameObject& ancestor) const {
  // The walk starts at the object itself, so it counts as its own descendant; SetParent's assert
  // thereby also refuses an object as its own parent.
  for (const GameObject* go = this; go; go = go->parent_)
    if (go == &ancestor) return true;
  return false;
}

void GameObject::NoteChanged() { world_.NoteChanged(*this); }

void GameObject::SetLayer(int layer) {
  if (layer_ == layer) return;
  layer_ = layer;
  NoteChanged();
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  assert(!(parent && parent->IsDescendantOf(*this)) && "an object cannot be its own ancestor");
  // Taken before the move, since world values depend on the parent about to be replaced.
  const Vec3 position = transform_.position();
  const Quat rotation = transform_.rotation();
  const Vec3 scale = transform_.lossyScale();
  // With no new parent the object becomes a root of the scene it is already in.
  Scene* scene = parent ? parent->scene_ : scene_;
  world_.DetachFromParent(*this);
  world_.AttachToParent(*this, parent, scene);
  if (worldPositionStays) {
    transform_.SetPosition(position);
    transform_.SetRotation(rotation);
    const Vec3 parentScale = parent ? parent->transform_.lossyScale() : Vec3::One();
    // A world scale of 6 under a parent scale of 2 gives a local 3; a parent axis of 0 gives 0
    // instead of a division by zero.
    auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    transform_.SetLocalScale({safeDiv(scale.x, parentScale.x), safeDiv(scale.y, parentScale.y),
                              safeDiv(scale.z, parentScale.z)});
  }
  // Activity in the hierarchy follows the ancestors, which have just changed.
  world_.RefreshActivation(*this);
}

Component& GameObject::AddComponent(const TypeInfo& type) { return Attach(Place(type)); }

Component& GameObject::Place(const TypeInfo& type) {
  assert(type.construct && "a component type that cannot be made");
  return Make(type.size, type.align,
              [&type](void* place) { return static_cast<Component*>(type.construct(place)); });
}

Component& GameObject::Attach(Component& component) {
  // Set before the world hears of the component, whose transform() and world() read through this
  // pointer.
  component.gameObject_ = this;
  components_.push_back(&component);
  world_.OnComponentAdded(*this, component);
  return component;
}

void* GameObject::TakePlace(size_t size, size_t align, uint8_t* sizeClass) {
  return world_.componentStore_.Take(size, align, sizeClass);
}

void GameObject::GivePlace(void* place, uint8_t sizeClass) {
  world_.componentStore_.Give(place, sizeClass);
}

}  // namespace Platform
