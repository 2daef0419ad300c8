#pragma once

// The Bullet side of the physics. Only the physics module's own sources include
// this header; everything else sees physics.h.

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/math/quat.h"
#include "platform/math/vec.h"
#include "platform/physics/physics.h"
#include "platform/physics/resting_grid.h"
#include "platform/scene/component_store.h"

namespace Platform {

// The Bullet shape a collider makes at a scale: a box's half extents, or a
// sphere's or capsule's radius and the straight part of a capsule along its
// axis; `half` is the half size of the box around the shape in every case.
struct ShapeSize {
  Collider::Shape::Kind kind = Collider::Shape::Kind::Box;
  btVector3 half{0, 0, 0};
  float radius = 0;
  float straight = 0;
  int axis = 1;
};
ShapeSize SizeOf(const Collider::Shape& shape, Vec3 scale);

// What a Bullet collision object stands for: its user index holds the kind, its
// user pointer the record.
enum PhysicsObjectKind : int { kBodyObject = 1, kStaticObject = 2, kTriggerObject = 3 };

struct PhysicsCollider;
// A record's lists take their memory from the physics' store, as the record does.
using ColliderList = std::vector<PhysicsCollider*, StoreAllocator<PhysicsCollider*>>;

// One registration of a collider. It outlives a destroyed component until the
// next step, so that events still pending can tell it is gone.
struct PhysicsCollider {
  explicit PhysicsCollider(ComponentStore& store)
      : nearTriggers(StoreAllocator<PhysicsCollider*>(store)), links(StoreAllocator<Link>(store)) {}
  Collider* collider = nullptr;  // null once unregistered
  uint64_t order = 0;            // the collider's creation order
  uint64_t serial = 0;           // this registration's, to tell a re-enabled collider apart
  size_t slot = 0;               // in the list of all colliders
  PhysicsBody* body = nullptr;   // null: static
  bool onBodyObject = false;     // lives on its body's own object, so follows it
  bool trigger = false;
  uint32_t exclude = 0;  // of a trigger: the layers it never meets
  std::unique_ptr<btCollisionShape> shape;
  ShapeSize size;                                   // of the shape, made or to be made
  btTransform offset = btTransform::getIdentity();  // from the pose of its body's object
  ColliderList nearTriggers;                        // of a static solid: the triggers it overlaps
  // A static solid (a static rigid body) or a trigger (a ghost object); the
  // solids of a body live in its compound shape instead. A static collider
  // that rests has neither, nor a shape, but a place in the resting grid.
  std::unique_ptr<btCollisionObject> object;
  RestingBox rest;
  int layer = 0;
  uint64_t version = 0;  // of the transform, when last taken in
  Vec3 scale;
  int64_t changedStep = -1;  // it moved or was rebuilt in this step
  int64_t testedStep = -1;   // a trigger tested against all it overlaps in this step
  bool queued = false;       // waits to be rebuilt at the next step
  bool watched = false;      // static, or off its body's object: its own transform counts
  // What it touches or overlaps, as the last events left it.
  struct Link {
    PhysicsCollider* other;
    bool trigger;
  };
  std::vector<Link, StoreAllocator<Link>> links;
};

struct PhysicsBody {
  explicit PhysicsBody(ComponentStore& store)
      : solids(StoreAllocator<PhysicsCollider*>(store)),
        triggers(StoreAllocator<PhysicsCollider*>(store)),
        nearTriggers(StoreAllocator<PhysicsCollider*>(store)) {}
  // Read every step for every body, so kept together.
  Transform* transform = nullptr;
  bool inWorld = false;
  // As built; the pair filter reads them. To Bullet, a kinematic or a frozen
  // body is a static object (it does not simulate it), which keeps a level of
  // sleeping dominoes cheap; their sleep is ours.
  bool kinematic = false;
  bool frozen = false;
  bool targetApplied = false;  // a move this step, to show in the transform
  int awakeIndex = -1;         // of a kinematic body, among those Bullet sees move
  size_t slot = 0;             // in the list of all bodies
  int layer = 0;
  uint64_t version = 0;
  int64_t changedStep = -1;  // awake, moved or rebuilt in this step
  int64_t movedStep = -1;    // moved by game code in this step
  double sleepsAt = 0;       // a frozen body's
  bool queued = false;
  bool built = false;  // once: a kinematic body rests only as it is first built

  Rigidbody* rigidbody = nullptr;  // null once unregistered
  // Several solids make a compound; a single one is the body's shape itself,
  // which keeps Bullet's contacts steadier, and its centre the centre of mass.
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  btTransform frame = btTransform::getIdentity();  // from the object's pose to the body's
  ColliderList solids;                             // index = child of the compound
  ColliderList triggers;
  ColliderList nearTriggers;  // other triggers whose bounds it overlaps
  Vec3 scale;
  std::optional<Vec3> movePosition;
  std::optional<Quat> moveRotation;
  // A frozen body that rests, or a kinematic one that has stood where it was first built,
  // and its colliders, have no Bullet objects until something they could meet comes near;
  // until then it is in the resting grid.
  RestingBox rest;
};

inline bool Resting(const RestingBox& box) { return box.slot >= 0; }

// The body is built and has its Bullet body in the broadphase or the world.
inline bool InBullet(const PhysicsBody& b) { return b.inWorld && !Resting(b.rest); }

// The records of one kind, each in a place of the physics' store rather than an allocation of
// its own, listed in no particular order (a record knows its slot). An unload lets go of tens
// of thousands of them at the next step, where the allocator's work for each, and its sweep of
// all the small memory the unload had freed, was most of that step.
template <class T>
class Records {
 public:
  explicit Records(ComponentStore& store) : store_(store) {}
  Records(const Records&) = delete;
  Records& operator=(const Records&) = delete;
  ~Records() {
    for (T* record : list_) Free(*record);
  }

  T& Add() {
    uint8_t sizeClass = 0;
    T* record = new (store_.Take(sizeof(T), alignof(T), &sizeClass)) T(store_);
    record->slot = list_.size();
    list_.push_back(record);
    return *record;
  }
  // The last record takes its slot.
  void Drop(T& record) {
    const size_t slot = record.slot;
    list_[slot] = list_.back();
    list_[slot]->slot = slot;
    list_.pop_back();
    Free(record);
  }
  size_t capacity() const { return list_.capacity(); }
  auto begin() const { return list_.begin(); }
  auto end() const { return list_.end(); }

 private:
  void Free(T& record) {
    record.~T();
    store_.Give(&record, ComponentStore::ClassOf(sizeof(T), alignof(T)));
  }

  ComponentStore& store_;
  std::vector<T*> list_;
};

// What the pair filter knows of one side of a pair.
struct PairSide {
  const PhysicsBody* body = nullptr;
  bool trigger = false;
  int layer = 0;
  uint32_t exclude = 0;
};

// The pose of the body's object.
inline btTransform ObjectPose(const PhysicsBody& b) {
  return b.body->getWorldTransform() * b.frame.inverse();
}

class Physics::Impl {
 public:
  explicit Impl(World& world);
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl();

  void Register(Rigidbody& rigidbody);
  void Unregister(Rigidbody& rigidbody);
  void Register(Collider& collider);
  void Unregister(Collider& collider);
  // Rebuilt at the next step. A body leaves the Bullet world at once, so that
  // nothing there points at shapes about to change.
  void Queue(PhysicsBody& body);
  void Queue(PhysicsCollider& collider);
  void WantsTarget(PhysicsBody& body);
  bool Sleeping(const PhysicsBody& body) const;
  void Wake(PhysicsBody& body);

  Vec3 gravity() const;
  void SetGravity(Vec3 gravity);
  void Step(float dt);
  // What game code just made at rest goes into the resting grid now rather than at the step.
  void SettleNew();

 private:
  // Which pairs Bullet considers at all: the layer matrix and the layers a
  // trigger excludes, one body never with itself, triggers only with a
  // Rigidbody on one side, solids only where one side can be pushed or a
  // kinematic body sweeps into a frozen one.
  struct PairFilter : btOverlapFilterCallback {
    explicit PairFilter(const ProjectSettings& s) : settings(s) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
    bool Meets(const PairSide& a, const PairSide& b) const;
    const ProjectSettings& settings;
  };
  // Bullet's broadphase, telling us of every proxy it places or moves, so that
  // what rests near it gets its Bullet objects before the two could pair.
  struct Broadphase : btDbvtBroadphase {
    explicit Broadphase(Impl& owner) : impl(owner) {}
    btBroadphaseProxy* createProxy(const btVector3& min, const btVector3& max, int shapeType,
                                   void* user, int group, int mask,
                                   btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& min, const btVector3& max,
                 btDispatcher* dispatcher) override;
    Impl& impl;
  };
  struct Dispatcher : btCollisionDispatcher {
    explicit Dispatcher(btCollisionConfiguration* config);
    // A trigger is tested whenever we ask, however asleep the two objects are;
    // Bullet's algorithms ask this before they keep any contact.
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
    // The step leaves triggers out: they are tested on their own after it.
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);
  };
  struct Pair {
    PhysicsCollider* a;  // the one created first
    PhysicsCollider* b;
    bool trigger;
    float distance;  // deepest penetration is the most negative
    Vec3 point;
  };
  // Tells the ghosts of their overlaps, as Bullet's own callback does, and
  // keeps on each solid the triggers it overlaps, so that a solid that moved
  // finds them without a search.
  struct TriggerPairs : btOverlappingPairCallback {
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override;
    void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1,
                                btDispatcher* dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override {}
  };
  // Bullet's world holds only the bodies it simulates. Everything else (static
  // colliders, triggers, frozen and kinematic bodies) has just a broadphase
  // proxy, so the world's loops over its objects cost nothing for what rests;
  // the kinematic bodies that move are handed to the two loops that need them.
  struct DynamicsWorld : btDiscreteDynamicsWorld {
    DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                  btConstraintSolver* solver, btCollisionConfiguration* config,
                  const std::vector<PhysicsBody*>& awake)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), awakeKinematic(awake) {}
    void saveKinematicState(btScalar dt) override;
    void updateAabbs() override;
    const std::vector<PhysicsBody*>& awakeKinematic;
  };
  struct PairLess {
    bool operator()(const Pair& x, const Pair& y) const;
  };
  enum class EventKind { TriggerExit, TriggerEnter, CollisionEnter };

  // Into and out of Bullet: the world for a body it simulates, a bare proxy
  // for any other object.
  // `settled`: bounds as wide as Bullet's own update of them makes, as a kinematic body that
  // stood in Bullet since its first step has them.
  void Enter(btCollisionObject& o, bool simulated, int group, int mask, bool settled = false);
  void Leave(btCollisionObject& o);
  void SetAwake(PhysicsBody& b, bool awake);
  void ProcessPending();
  void BuildPending();
  void DropGone();
  bool SettlesAhead() const;
  void TakeBackAhead(const std::vector<PhysicsCollider*>& colliders,
                     const std::vector<PhysicsBody*>& bodies);
  void Detach(PhysicsCollider& c);
  void Attach(PhysicsCollider& c);
  // Every axis frozen, and not kinematic: a dynamic body nothing can move.
  static bool Frozen(const Rigidbody& rb);
  void Build(PhysicsBody& b);
  // `settled`: a body that rested, coming in as it would stand had it been in Bullet all along.
  void MakeBody(PhysicsBody& b, bool fresh, bool settled = false);
  void MakeObject(PhysicsCollider& c);
  void TakeOut(PhysicsBody& b);
  // Resting: into the grid while nothing it could pair with is near, else into Bullet.
  void Settle(RestingBox& box);
  void Materialise(RestingBox& box);
  void SettleContests();
  void PruneContests();
  void Place(RestingBox& box) const;
  bool Meets(const RestingBox& box, const PairSide& other) const;
  bool Meets(const RestingBox& a, const RestingBox& b) const;
  void Reached(btBroadphaseProxy& proxy);
  void Drain();
  void Moved(PhysicsBody& b);
  PhysicsBody* FindBody(const Collider& collider) const;
  void TakeInTransforms();
  void TakeIn(GameObject& object);
  void TakeIn(PhysicsBody& b);
  void TakeIn(PhysicsCollider& c);
  void ApplyTargets();
  void WriteBack();
  void FollowBody(PhysicsBody& b);
  void MarkChanged(PhysicsBody& b);
  void MarkChanged(PhysicsCollider& c);
  bool Changed(const PhysicsCollider& c) const;
  bool Changed(const btCollisionObject& o) const;
  void WakeAround(const btCollisionObject& o, const btVector3& oldMin, const btVector3& oldMax);
  void Requeue(PhysicsBody& b);
  void FindPairs();
  Pair Ordered(PhysicsCollider* a, PhysicsCollider* b, bool trigger) const;
  void Link(const Pair& p);
  void Unlink(const Pair& p);
  bool Near(const PhysicsCollider& a, const PhysicsCollider& b) const;
  void Bounds(const PhysicsCollider& c, btVector3& min, btVector3& max) const;
  void TestAll(PhysicsCollider& trigger);
  void TestAgainstTriggers(btCollisionObject& solid, const ColliderList& nearTriggers);
  void TestTrigger(PhysicsCollider& trigger, btCollisionObject& other);
  void AddFound(PhysicsCollider* a, PhysicsCollider* b, bool trigger, float distance, Vec3 point);
  void Deliver(EventKind kind, const Pair& pair);
  void DeliverTo(EventKind kind, PhysicsCollider& self, PhysicsCollider& other, Vec3 point);

  World& world_;
  PairFilter filter_;
  TriggerPairs triggerPairs_;
  btDefaultCollisionConfiguration config_;
  Dispatcher dispatcher_;
  Broadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  std::vector<PhysicsBody*> awakeKinematic_;  // not ISLAND_SLEEPING to Bullet
  DynamicsWorld dynamics_;
  btEmptyShape noShape_;  // for a body without solid colliders
  btVector3 gravity_;

  // Outlives the records. Bodies go first, before the shapes their compounds point at.
  ComponentStore store_;
  Records<PhysicsCollider> colliders_{store_};
  Records<PhysicsBody> bodies_{store_};
  std::vector<PhysicsBody*> pendingBodies_;
  std::vector<PhysicsCollider*> pendingColliders_;
  std::vector<PhysicsBody*> buildingBodies_;  // the pending ones, in the order they are built
  std::vector<PhysicsCollider*> buildingColliders_;
  std::vector<PhysicsBody*> targets_;
  uint64_t lastOrder_ = 0;
  uint64_t serial_ = 0;
  std::vector<PhysicsBody*> goneBodies_;  // records to drop at the next step
  std::vector<PhysicsCollider*> goneColliders_;
  int64_t step_ = 0;
  double time_ = 0;  // simulated seconds
  std::array<uint32_t, 32> layerMatrix_;
  RestingGrid resting_;

  // Scratch of one step, kept to reuse the memory.
  std::vector<Ref<GameObject>> changedObjects_;
  std::vector<PhysicsBody*> changedBodies_;
  std::vector<PhysicsCollider*> changedColliders_;
  std::vector<PhysicsBody*> written_;
  std::vector<btCollisionObject*> overlaps_;
  std::vector<RestingBox*> restingHits_;
  std::vector<RestingBox*> partners_;
  std::vector<btBroadphaseProxy*> reached_;
  bool reaching_ = false;
  bool stepping_ = false;
  // Settling ahead of the step: nothing may come into Bullet, and once something would
  // have, what is new waits for the step.
  bool ahead_ = false;
  bool refused_ = false;
  bool waitForStep_ = false;
  // Resting things settled ahead of the step beside one they could meet: both come into
  // Bullet at the step if both still rest there.
  struct Contest {
    RestingBox* a;  // the one settled later
    RestingBox* b;
  };
  std::vector<Contest> contests_;
  static constexpr size_t kFirstPrune = 64;
  size_t pruneAt_ = kFirstPrune;
  std::vector<Pair> found_;
  std::vector<Pair> prior_;
  std::vector<Pair> exits_;
  std::vector<Pair> enters_;
};

}  // namespace Platform
