/*
 * Holds a body's settings and passes them to the physics, which owns the simulated state behind
 * body_. Setters store the value first and then queue the body, so settings given without a body
 * are kept for later. Velocities and wake-ups go to the live body at once, while move targets wait
 * for the next step.
 */
#include "platform/physics/rigidbody.h"

#include "platform/content/fields.h"
#include "platform/physics/physics_impl.h"
#include "platform/physics/physics_math.h"

namespace Platform {

namespace {

// xBit is the x axis's bit, with y and z in the next two. With FreezePositionX, constraints 10 (2
// | 8) turns (1, 2, 3) into (0, 2, 0).
Vec3 Masked(Vec3 v, int constraints, int xBit) {
  return {constraints & xBit ? 0.0f : v.x, constraints & (xBit << 1) ? 0.0f : v.y,
          constraints & (xBit << 2) ? 0.0f : v.z};
}

}  // namespace

void Rigidbody::Describe(Fields<Rigidbody>& f) {
  f.field("mass", &Rigidbody::mass_)
      .field("isKinematic", &Rigidbody::isKinematic_)
      .field("useGravity", &Rigidbody::useGravity_)
      .field("constraints", &Rigidbody::constraints_)
      .field("drag", &Rigidbody::drag_)
      .field("angularDrag", &Rigidbody::angularDrag_);
}

Rigidbody::~Rigidbody() {
  if (body_) physics_->impl_->Unregister(*this);
}

// Without a Physics in the world body_ stays null, and the methods fall back on the stored values
// and the transform.
void Rigidbody::OnEnable() {
  physics_ = world().Get<Physics>();
  if (physics_) physics_->impl_->Register(*this);
}

void Rigidbody::OnDisable() {
  if (body_) physics_->impl_->Unregister(*this);
}

// Setters call this only on a real change, so that setting the same value again does not queue the
// body.
void Rigidbody::Changed() {
  if (body_) physics_->impl_->Queue(*body_);
}

void Rigidbody::SetMass(float mass) {
  if (mass_ == mass) return;
  mass_ = mass;
  Changed();
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  Changed();
}

void Rigidbody::SetUseGravity(bool useGravity) {
  if (useGravity_ == useGravity) return;
  useGravity_ = useGravity;
  Changed();
}

void Rigidbody::SetConstraints(int constraints) {
  if (constraints_ == constraints) return;
  constraints_ = constraints;
  Changed();
}

void Rigidbody::SetDrag(float drag) {
  if (drag_ == drag) return;
  drag_ = drag;
  Changed();
}

void Rigidbody::SetAngularDrag(float angularDrag) {
  if (angularDrag_ == angularDrag) return;
  angularDrag_ = angularDrag;
  Changed();
}

Vec3 Rigidbody::velocity() const {
  // A body just made non-kinematic moves at the velocity given since, from the next step.
  return body_ && body_->body && !body_->kinematic ? FromBt(body_->body->getLinearVelocity())
                                                   : velocity_;
}

void Rigidbody::SetVelocity(Vec3 velocity) {
  velocity_ = isKinematic_ ? Vec3::Zero() : Masked(velocity, constraints_, FreezePositionX);
  // body_->kinematic is what the physics last built, isKinematic_ what was last asked for; they
  // can differ while the body is queued, and either one keeps the speed from being passed on.
  if (!body_ || !body_->body || body_->kinematic || isKinematic_) return;
  body_->body->setLinearVelocity(ToBt(velocity_));
  // Bullet does not move a sleeping body, so a new speed alone would have no effect.
  body_->body->activate();
}

Vec3 Rigidbody::angularVelocity() const {
  return body_ && body_->body ? FromBt(body_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vec3 angularVelocity) {
  angularVelocity_ =
      isKinematic_ ? Vec3::Zero() : Masked(angularVelocity, constraints_, FreezeRotationX);
  if (!body_ || !body_->body || body_->kinematic || isKinematic_) return;
  body_->body->setAngularVelocity(ToBt(angularVelocity_));
  body_->body->activate();
}

// Reads the simulated pose, so a target from MovePosition shows here only once a step has applied
// it.
Vec3 Rigidbody::position() const {
  return body_ && body_->body ? FromBt(ObjectPose(*body_).getOrigin()) : transform().position();
}

Quat Rigidbody::rotation() const {
  return body_ && body_->body ? FromBt(ObjectPose(*body_).getRotation()) : transform().rotation();
}

// A second call before the step replaces the first target. Position and rotation are separate, and
// ApplyTargets keeps the current value of whichever was not given.
void Rigidbody::MovePosition(Vec3 position) {
  if (!body_) {
    transform().SetPosition(position);
    return;
  }
  physics_->impl_->WantsTarget(*body_);
  body_->movePosition = position;
}

void Rigidbody::MoveRotation(Quat rotation) {
  if (!body_) {
    transform().SetRotation(rotation);
    return;
  }
  physics_->impl_->WantsTarget(*body_);
  body_->moveRotation = Normalized(rotation);
}

bool Rigidbody::IsSleeping() const { return body_ && physics_->impl_->Sleeping(*body_); }

// For a frozen body this only restarts the time until it counts as asleep; others are activated in
// Bullet.
void Rigidbody::WakeUp() {
  if (body_ && body_->inWorld) physics_->impl_->Wake(*body_);
}

}  // namespace Platform
