#pragma once

#include "platform/content/type_info.h"
#include "platform/scene/object.h"
#include "platform/time/routine.h"

namespace Platform {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;

// Behaviour attached to a scene object. The world calls the callbacks in its
// documented frame order; a component only overrides what it needs.
class Component : public Object {
 public:
  // Its place in the world's list of live components of its type (World::Live), or -1.
  int liveIndex() const { return liveSlot_; }
  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  World& world() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }

  template <class T>
  T* GetComponent() const;

  // A component whose Update has nothing to do steps out of the frame's calls
  // until it resumes them, keeping its place in their order; a resume counts
  // from the next time the frame callbacks run. Enabling it again resumes it.
  void PauseUpdates(bool paused);

  // The routine belongs to this component and ends when its object is
  // deactivated or destroyed.
  RoutineId StartCoroutine(Routine routine);
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnAnimatorIK(int) {}

 protected:
  HandleTable* Table() const override;

 private:
  friend class World;
  friend class GameObject;
  friend class RoutineScheduler;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool live_ = false;  // OnEnable ran and OnDisable has not
  bool started_ = false;
  int slots_[3] = {-1, -1, -1};  // places in the world's update lists
  uint64_t listOrder_ = 0;       // when it joined them, which orders the calls
  int liveSlot_ = -1;            // place in the world's list of live components of its type
  bool updatesPaused_ = false;
  bool resumeQueued_ = false;
  uint8_t sizeClass_ = 0;  // of its place in the world's ComponentStore
  int routines_ = 0;       // its routines that have not ended, so that most have none to stop
};

}  // namespace Platform
