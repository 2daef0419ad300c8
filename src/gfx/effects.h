#pragma once

#include <cstdint>
#include <vector>

#include "gfx/quad_batch.h"
#include "platform/feedback/feedback_log.h"
#include "platform/math/rgba.h"
#include "platform/scene/ref.h"
#include "platform/scene/world.h"

namespace Quillfen::Gfx {

struct Particle {
  Platform::Vec3 position;  // world metres, or screen pixels for onScreen particles
  Platform::Vec3 velocity;
  float gravity = 0;  // added to the vertical velocity each second
  float drag = 0;     // share of the velocity lost each second
  float age = 0;
  float life = 1;
  float size = 1;  // across, in the particle's space
  float grow = 0;  // share of size added over the life
  float angle = 0;
  float spin = 0;  // radians a second
  float aspect = 1;
  Platform::Rgba color;
  Shape shape = Shape::Puff;
  bool onScreen = false;

  float progress() const { return life > 0 ? age / life : 1; }
  float currentSize() const { return size * (1 + grow * progress()); }
  float alpha() const;
};

// What the feedback plays of a world look like: particle bursts, camera shakes, screen
// flashes and scale punches, run on scaled time so a paused game holds them still. Sounds
// and haptics are the host's.
class Effects {
 public:
  // Listens to the world's FeedbackLog, if it has one, until destroyed; the world must
  // outlive this.
  explicit Effects(Platform::World& world);
  ~Effects();
  Effects(const Effects&) = delete;
  Effects& operator=(const Effects&) = delete;

  void Update(float dt);

  const std::vector<Particle>& particles() const { return particles_; }
  // Where the camera stands off its pose, along its own right, up and forward axes.
  Platform::Vec3 ShakeOffset() const;
  // The colour laid over the whole screen; alpha 0 when there is no flash.
  Platform::Rgba FlashColor() const;
  // How much bigger than its own scale an object is drawn just now.
  float PunchScale(const Platform::GameObject& object) const;
  bool Punching() const { return !punches_.empty(); }

 private:
  struct Timed {
    float age = 0;
    float duration = 0.2f;
    float strength = 1;
    float progress() const { return duration > 0 ? age / duration : 1; }
  };
  struct Flash : Timed {
    Platform::Rgba color;
  };
  struct Punch : Timed {
    Platform::Ref<const Platform::GameObject> object;
  };

  void Play(const Platform::FeedbackPlay& play);
  void Burst(const Platform::Feedback& feedback, Platform::Vec3 at, bool onScreen);
  void Confetti(const Platform::Feedback& feedback);
  float Random(float low, float high);

  Platform::World& world_;
  Platform::FeedbackLog* log_ = nullptr;
  Platform::ListenerId listener_ = 0;
  std::vector<Particle> particles_;
  std::vector<Timed> shakes_;
  std::vector<Flash> flashes_;
  std::vector<Punch> punches_;
  uint32_t seed_ = 0x9e3779b9u;
};

}  // namespace Quillfen::Gfx
