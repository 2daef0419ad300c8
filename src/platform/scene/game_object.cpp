#include "platform/scene/game_object.h"

#include <algorithm>

#include "platform/scene/world.h"

namespace Platform {

GameObject::GameObject(World& world, const std::string& name)
    : world_(world), name_(&name), tag_(&world.untagged()) {}

void GameObject::SetName(std::string_view name) {
  if (*name_ == name) return;
  name_ = &world_.Shared(name);
  world_.NoteChangedFor(World::kDrawReader, *this);
}

void GameObject::SetTag(std::string_view tag) { tag_ = &world_.Shared(tag); }

GameObject::~GameObject() = default;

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

int GameObject::siblingIndex() const {
  const std::vector<GameObject*>& list = parent_ ? parent_->children_ : scene_->roots();
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

bool GameObject::IsDescendantOf(const GameObject& ancestor) const {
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
  const Vec3 position = transform_.position();
  const Quat rotation = transform_.rotation();
  const Vec3 scale = transform_.lossyScale();
  Scene* scene = parent ? parent->scene_ : scene_;
  world_.DetachFromParent(*this);
  world_.AttachToParent(*this, parent, scene);
  if (worldPositionStays) {
    transform_.SetPosition(position);
    transform_.SetRotation(rotation);
    const Vec3 parentScale = parent ? parent->transform_.lossyScale() : Vec3::One();
    auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    transform_.SetLocalScale({safeDiv(scale.x, parentScale.x), safeDiv(scale.y, parentScale.y),
                              safeDiv(scale.z, parentScale.z)});
  }
  world_.RefreshActivation(*this);
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
  Component& ref = *component;
  ref.gameObject_ = this;
  components_.push_back(std::move(component));
  world_.OnComponentAdded(*this, ref);
  return ref;
}

}  // namespace Platform
