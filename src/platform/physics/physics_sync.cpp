// Poses between the transforms and Bullet, before and after a step; sleep.

#include "platform/physics/physics_objects.h"

namespace Platform {

namespace {

struct Overlaps : btBroadphaseAabbCallback {
  explicit Overlaps(std::vector<btCollisionObject*>& found) : out(found) { out.clear(); }
  bool process(const btBroadphaseProxy* proxy) override {
    out.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
  std::vector<btCollisionObject*>& out;
};

}  // namespace

void Physics::Impl::MarkChanged(PhysicsBody& b) {
  if (b.changedStep == step_) return;
  b.changedStep = step_;
  changedBodies_.push_back(&b);
}

void Physics::Impl::MarkChanged(PhysicsCollider& c) {
  if (c.changedStep == step_) return;
  c.changedStep = step_;
  changedColliders_.push_back(&c);
}

bool Physics::Impl::Changed(const PhysicsCollider& c) const {
  return c.changedStep == step_ || (c.body && c.body->changedStep == step_);
}

bool Physics::Impl::Changed(const btCollisionObject& o) const {
  if (const PhysicsBody* b = BodyOf(o)) return b->changedStep == step_;
  return Changed(*RecordOf(o));
}

// What game code did to the transforms since the last step: only the objects
// it set, and what lies below them, can have moved.
void Physics::Impl::TakeInTransforms() {
  world_.TakeChanged(changedObjects_);
  for (const Ref<GameObject>& object : changedObjects_)
    if (object) TakeIn(*object);
  // Awake bodies take part in this step's pairs whatever moved them.
  const btAlignedObjectArray<btRigidBody*>& dynamic = dynamics_.getNonStaticRigidBodies();
  for (int i = 0; i < dynamic.size(); ++i)
    if (dynamic[i]->isActive()) MarkChanged(*BodyOf(*dynamic[i]));
  for (PhysicsBody* b : awakeKinematic_)
    if (b->body->isActive()) MarkChanged(*b);
}

void Physics::Impl::TakeIn(GameObject& object) {
  if (!object.activeInHierarchy()) return;  // nothing in it takes part
  for (Component* component : object.components()) {
    if (auto* rb = GameObject::As<Rigidbody>(component)) {
      if (rb->body_) TakeIn(*rb->body_);
    } else if (auto* collider = GameObject::As<Collider>(component)) {
      if (collider->record_) TakeIn(*collider->record_);
    }
  }
  for (GameObject* child : object.children()) TakeIn(*child);
}

void Physics::Impl::TakeIn(PhysicsBody& b) {
  if (!b.inWorld) return;  // rebuilt from its transform anyway
  const Transform& t = *b.transform;
  const uint64_t version = t.HierarchyVersion();
  if (LayerIndex(t.gameObject().layer()) != b.layer ||
      (version != b.version && !Approx(t.lossyScale(), b.scale))) {
    Requeue(b);
    return;
  }
  if (version == b.version) return;
  b.version = version;
  if (Resting(b.rest)) {
    // Moved by game code. A kinematic body is in Bullet from now on, as if it had stood there
    // all along (waking brings it in); a frozen one rests where it is now, unless something
    // is near.
    if (!b.kinematic) resting_.Remove(b.rest);
    Wake(b);
    b.movedStep = step_;
    MarkChanged(b);
    if (!b.kinematic) Settle(b.rest);
    return;
  }
  const btTransform pose = Pose(t) * b.frame;
  b.body->setWorldTransform(pose);
  b.body->setInterpolationWorldTransform(pose);
  Moved(b);
}

void Physics::Impl::TakeIn(PhysicsCollider& c) {
  if (!c.watched || !c.collider || c.queued) return;
  const Transform& t = c.collider->transform();
  if (LayerIndex(c.collider->gameObject().layer()) != c.layer) {
    Queue(c);
    return;
  }
  const uint64_t version = t.HierarchyVersion();
  if (version == c.version) return;
  if (FindBody(*c.collider) != c.body || !Approx(t.lossyScale(), c.scale) ||
      (c.body && !SamePose(Offset(c.body->rigidbody->transform(), *c.collider), c.offset))) {
    Queue(c);
    return;
  }
  c.version = version;
  if (c.body) return;  // moved along with its body
  // A static collider was moved.
  if (Resting(c.rest)) {
    resting_.Remove(c.rest);
    MarkChanged(c);
    Settle(c.rest);
    // Brought into Bullet: what sleeps around it wakes as it would at a move.
    if (c.object && !c.trigger) {
      btVector3 min, max;
      c.object->getCollisionShape()->getAabb(c.object->getWorldTransform(), min, max);
      WakeAround(*c.object, min, max);
    }
    return;
  }
  btCollisionObject& object = *c.object;
  btVector3 oldMin, oldMax;
  object.getCollisionShape()->getAabb(object.getWorldTransform(), oldMin, oldMax);
  object.setWorldTransform(ShapePose(*c.collider));
  dynamics_.updateSingleAabb(&object);
  MarkChanged(c);
  if (!c.trigger) WakeAround(object, oldMin, oldMax);
}

// Bodies that rested on or against a static collider that moved away.
void Physics::Impl::WakeAround(const btCollisionObject& o, const btVector3& oldMin,
                               const btVector3& oldMax) {
  btVector3 min, max;
  o.getCollisionShape()->getAabb(o.getWorldTransform(), min, max);
  min.setMin(oldMin);
  max.setMax(oldMax);
  Overlaps overlaps(overlaps_);
  broadphase_.aabbTest(min, max, overlaps);
  for (btCollisionObject* other : overlaps_)
    if (Movable(*other)) other->activate();
}

void Physics::Impl::Moved(PhysicsBody& b) {
  if (b.frozen) {
    dynamics_.updateSingleAabb(b.body.get());  // Bullet updates only what it simulates
    Wake(b);
  } else {
    b.body->activate(true);
    SetAwake(b, b.kinematic);
  }
  b.movedStep = step_;
  MarkChanged(b);
  FollowBody(b);
}

bool Physics::Impl::Sleeping(const PhysicsBody& b) const {
  if (!b.inWorld) return false;
  if (b.frozen) return time_ >= b.sleepsAt;
  // A kinematic body that rests sleeps from the end of its first step, as in Bullet.
  return Resting(b.rest) || !b.body->isActive();
}

// A frozen body sleeps after as long at rest as Bullet lets its bodies rest.
void Physics::Impl::Wake(PhysicsBody& b) {
  if (b.frozen) {
    b.sleepsAt = time_ + gDeactivationTime;
  } else {
    if (Resting(b.rest)) Materialise(b.rest);
    b.body->forceActivationState(ACTIVE_TAG);
    b.body->setDeactivationTime(0);
    SetAwake(b, b.kinematic);
  }
}

void Physics::Impl::SetAwake(PhysicsBody& b, bool awake) {
  if (awake == (b.awakeIndex >= 0)) return;
  if (awake) {
    b.awakeIndex = static_cast<int>(awakeKinematic_.size());
    awakeKinematic_.push_back(&b);
    return;
  }
  PhysicsBody* last = awakeKinematic_.back();
  awakeKinematic_[static_cast<size_t>(b.awakeIndex)] = last;
  last->awakeIndex = b.awakeIndex;
  awakeKinematic_.pop_back();
  b.awakeIndex = -1;
}

void Physics::Impl::DynamicsWorld::saveKinematicState(btScalar dt) {
  btDiscreteDynamicsWorld::saveKinematicState(dt);
  for (PhysicsBody* b : awakeKinematic)
    if (b->body->getActivationState() != ISLAND_SLEEPING) b->body->saveKinematicState(dt);
}

void Physics::Impl::DynamicsWorld::updateAabbs() {
  btCollisionWorld::updateAabbs();
  for (PhysicsBody* b : awakeKinematic)
    if (b->body->isActive()) updateSingleAabb(b->body.get());
}

void Physics::Impl::ApplyTargets() {
  for (PhysicsBody* b : targets_) {
    if (Resting(b->rest)) Materialise(b->rest);
    btRigidBody& body = *b->body;
    btTransform target = ObjectPose(*b);
    if (b->movePosition) target.setOrigin(ToBt(*b->movePosition));
    if (b->moveRotation) target.setRotation(ToBt(*b->moveRotation));
    b->movePosition.reset();
    b->moveRotation.reset();
    const btTransform pose = target * b->frame;
    body.setWorldTransform(pose);
    // A kinematic body keeps its last pose as the start of the sweep, from which
    // Bullet derives its speed; any other is simply put there.
    if (!b->kinematic) body.setInterpolationWorldTransform(pose);
    b->targetApplied = true;
    Moved(*b);
  }
  targets_.clear();
}

void Physics::Impl::WriteBack() {
  written_.clear();
  auto write = [this](PhysicsBody& b) {
    b.targetApplied = false;
    const btTransform pose = ObjectPose(b);
    b.transform->SetPosition(FromBt(pose.getOrigin()));
    b.transform->SetRotation(FromBt(pose.getRotation()));
    written_.push_back(&b);
  };
  // Bullet simulates only the dynamic bodies, and may have woken any of them.
  const btAlignedObjectArray<btRigidBody*>& dynamic = dynamics_.getNonStaticRigidBodies();
  for (int i = 0; i < dynamic.size(); ++i) {
    btRigidBody* body = dynamic[i];
    PhysicsBody& b = *BodyOf(*body);
    if (body->isActive()) MarkChanged(b);
    if (b.changedStep == step_) write(b);
  }
  // Kinematic and frozen bodies only move, or wake, when game code says so.
  for (size_t i = 0; i < changedBodies_.size(); ++i) {
    PhysicsBody& b = *changedBodies_[i];
    if (!InBullet(b) || !(b.kinematic || b.frozen)) continue;
    if (b.kinematic && b.movedStep != step_ && b.body->isActive()) {
      // Not moved in this step: it rests until game code moves it again.
      b.body->setLinearVelocity(btVector3(0, 0, 0));
      b.body->setAngularVelocity(btVector3(0, 0, 0));
      b.body->setActivationState(ISLAND_SLEEPING);
      SetAwake(b, false);
    }
    if (b.targetApplied) write(b);
  }
  // Only once every pose is written: a body may sit below another one.
  for (PhysicsBody* b : written_) {
    b->version = b->transform->HierarchyVersion();
    for (const ColliderList* list : {&b->solids, &b->triggers})
      for (PhysicsCollider* c : *list)
        if (c->collider && !c->onBodyObject)
          c->version = c->collider->transform().HierarchyVersion();
    // A contact can push a body out of the bounds Bullet swept for it.
    if (!b->kinematic && !b->frozen) dynamics_.updateSingleAabb(b->body.get());
    FollowBody(*b);
  }
}

}  // namespace Platform
