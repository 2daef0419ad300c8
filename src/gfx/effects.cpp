/*
 * Turns the feedbacks a world plays into particles, camera shakes, screen flashes and scale
 * punches, and answers what they add to the picture at the moment. Play, called by the log's
 * listener, sorts feedbacks by kind into four lists. Update ages those lists and drops what has
 * run out, and the const queries combine what is left. Random numbers come from one generator held
 * in the object, so the order of draws decides how particles look.
 */
#include "gfx/effects.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/canvas.h"
#include "platform/ui/ui_rect.h"

namespace Quillfen::Gfx {

using namespace Platform;

namespace {

// Starts at the object itself, so a canvas's own object counts as being under it.
bool UnderCanvas(const GameObject& object) {
  for (const GameObject* go = &object; go; go = go->parent())
    if (go->GetComponent<Canvas>()) return true;
  return false;
}

// An entry without a duration has a progress of 1 and goes at the first call, whatever dt is.
template <class T>
void Age(std::vector<T>& list, float dt) {
  for (T& t : list) t.age += dt;
  list.erase(std::remove_if(list.begin(), list.end(), [](const T& t) { return t.progress() >= 1; }),
             list.end());
}

}  // namespace

float Particle::alpha() const {
  const float t = progress();
  // The factor stays at 1 until the last fifth of the life: at t = 0.9 it is 0.1 * 5 = 0.5.
  if (shape == Shape::Plain) return color.a * Clamp01((1 - t) * 5);  // confetti: fades at the end
  // Other shapes thin out from the start; halfway through, a quarter of the alpha is left.
  return color.a * (1 - t) * (1 - t);
}

Effects::Effects(World& world) : world_(world), log_(world.Get<FeedbackLog>()) {
  if (log_) listener_ = log_->onPlay.AddListener([this](const FeedbackPlay& p) { Play(p); });
}

Effects::~Effects() {
  // listener_ means something only when there was a log to register with.
  if (log_) log_->onPlay.RemoveListener(listener_);
}

float Effects::Random(float low, float high) {
  // An xorshift step. The state must not be 0, which would stay 0 for good; a non-zero state never
  // becomes 0.
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  // The low 24 bits fit a float exactly, and dividing by 2^24 keeps the fraction below 1.
  return low + (high - low) * static_cast<float>(seed_ & 0xffffff) / static_cast<float>(0x1000000);
}

void Effects::Play(const FeedbackPlay& play) {
  const GameObject* source = nullptr;
  // Without a player, source stays null: the play's own position is used and scale punches are
  // skipped.
  if (const FeedbackPlayer* player = play.player.get()) source = &player->gameObject();
  // A feedback on a UI object plays where that object is on the screen, not at its transform.
  const bool onScreen = source && UnderCanvas(*source);
  const Vec3 at = onScreen ? static_cast<Vec3>(ScreenRectOf(*source).Center()) : play.position;
  for (const Feedback& f : play.feedbacks) {
    switch (f.kind) {
      case FeedbackKind::Particles:
        // Confetti falls over the whole screen, so it takes neither the position nor the space of
        // the source.
        if (f.name == "confetti")
          Confetti(f);
        else
          Burst(f, at, onScreen);
        break;
      case FeedbackKind::Shake:
        shakes_.push_back({0, f.duration, f.intensity});
        break;
      case FeedbackKind::Flash: {
        Flash flash;
        flash.duration = f.duration;
        flash.strength = f.intensity;
        // A flash carries its colour as hex text in the name; text that does not parse gives the
        // default Rgba.
        flash.color = Rgba::FromHex(f.name).value_or(Rgba{});
        flashes_.push_back(flash);
        break;
      }
      case FeedbackKind::ScalePunch:
        if (source) {
          Punch punch;
          punch.duration = f.duration;
          punch.strength = f.intensity;
          punch.object = source;
          punches_.push_back(punch);
        }
        break;
      case FeedbackKind::Sound:
      case FeedbackKind::Haptic:
        break;
    }
  }
}

void Effects::Burst(const Feedback& f, Vec3 at, bool onScreen) {
  struct Look {
    int count;
    Rgba color;
    float speed, rise, gravity, drag, life, size, grow;
    Shape shape;
  };
  // The look for a name that none of the tests below match. The values follow the order of Look's
  // fields.
  Look look{8, {1, 1, 1, 0.8f}, 1.2f, 1.0f, -1, 2, 0.5f, 0.3f, 0.8f, Shape::Puff};
  if (f.name == "dust")
    look = {10, {0.78f, 0.72f, 0.62f, 0.8f}, 1.2f, 0.8f, -1.5f, 3, 0.6f, 0.26f, 1.0f, Shape::Puff};
  if (f.name == "poof")
    look = {16, {0.96f, 0.96f, 0.96f, 0.9f}, 2.0f, 1.5f, -1, 2.5f, 0.6f, 0.45f, 0.8f, Shape::Puff};
  if (f.name == "splash")
    look = {14, {1, 0.97f, 0.85f, 0.95f}, 2.4f, 3.0f, -9, 0.5f, 0.6f, 0.16f, 0, Shape::Puff};
  if (f.name == "sparkle")
    look = {18, {1, 0.9f, 0.35f, 1}, 1.6f, 1.2f, -1, 1.5f, 0.7f, 0.35f, 0, Shape::Star};
  // On the screen a metre is a tenth of the screen's height.
  const float unit = onScreen ? static_cast<float>(world_.input().screenHeight()) / 10 : 1;
  // At least one particle appears even at intensity 0; dust at 0.5 gives 10 * 0.5 = 5.
  const int count = std::max(1, static_cast<int>(std::lround(look.count * f.intensity)));
  for (int i = 0; i < count; ++i) {
    Particle p;
    const float a = Random(0, 2 * kPi);
    const float speed = look.speed * Random(0.6f, 1.2f);
    p.onScreen = onScreen;
    p.position = at + (onScreen ? Vec3{} : Vec3{0, 0.15f, 0});
    // On the screen the burst spreads in a circle in the screen plane and rise is not used. In the
    // world the circle lies flat and rise lifts it. With a screen 1080 high, unit is 108, so a
    // speed of 1.2 becomes 129.6 pixels a second.
    p.velocity =
        onScreen ? Vec3{std::cos(a) * speed, std::sin(a) * speed, 0} * unit
                 : Vec3{std::cos(a) * speed, look.rise * Random(0.5f, 1.2f), std::sin(a) * speed};
    p.gravity = look.gravity * unit;
    p.drag = look.drag;
    p.life = look.life * Random(0.75f, 1.15f);
    p.size = look.size * Random(0.7f, 1.2f) * unit;
    p.grow = look.grow;
    p.angle = Random(0, kPi);
    p.spin = Random(-3, 3);
    p.color = look.color;
    p.shape = look.shape;
    particles_.push_back(p);
  }
}

void Effects::Confetti(const Feedback& f) {
  static constexpr Rgba kColors[] = {{0.95f, 0.3f, 0.3f, 1},  {0.3f, 0.6f, 1, 1},
                                     {1, 0.85f, 0.25f, 1},    {0.35f, 0.85f, 0.45f, 1},
                                     {0.8f, 0.45f, 0.95f, 1}, {1, 1, 1, 1}};
  const float width = static_cast<float>(world_.input().screenWidth());
  const float height = static_cast<float>(world_.input().screenHeight());
  // The lengths below are written for a screen 1920 high; at 960 a size of 16 to 28 becomes 8 to
  // 14.
  const float unit = height / 1920;
  const int count = std::max(1, static_cast<int>(std::lround(150 * f.intensity)));
  for (int i = 0; i < count; ++i) {
    Particle p;
    p.onScreen = true;
    // Starts at the top edge or up to 0.35 of a height above it, so the pieces drift in over time.
    p.position = {Random(0, width), height * Random(1.0f, 1.35f), 0};
    p.velocity = {Random(-80, 80) * unit, -Random(250, 520) * unit, 0};
    p.gravity = -120 * unit;
    p.drag = 0.4f;
    p.life = std::max(0.5f, f.duration) * Random(0.85f, 1.1f);
    p.size = Random(16, 28) * unit;
    p.aspect = 0.5f;
    p.angle = Random(0, kPi);
    p.spin = Random(-7, 7);
    // The cast cuts off the fraction, so staying under 6 gives the indices 0 to 5 of the six
    // colours.
    p.color = kColors[static_cast<size_t>(Random(0, 5.999f))];
    p.shape = Shape::Plain;
    particles_.push_back(p);
  }
}

void Effects::Update(float dt) {
  if (dt <= 0) return;
  for (Particle& p : particles_) {
    p.age += dt;
    // The floor of 0 keeps a long step from reversing the motion: drag 3 with dt 0.5 would give a
    // factor of -0.5.
    p.velocity = p.velocity * std::max(0.0f, 1 - p.drag * dt);
    p.velocity.y += p.gravity * dt;
    p.position += p.velocity * dt;
    p.angle += p.spin * dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.age >= p.life; }),
                   particles_.end());
  Age(shakes_, dt);
  Age(flashes_, dt);
  Age(punches_, dt);
}

Vec3 Effects::ShakeOffset() const {
  Vec3 offset;
  for (const Timed& s : shakes_) {
    // Overlapping shakes add up; each starts at 0.2 times its strength and fades evenly to
    // nothing.
    const float fade = 0.2f * s.strength * (1 - s.progress());
    // Different rates for the two axes keep the camera from swinging along one straight line.
    offset += Vec3{std::sin(s.age * 47), std::sin(s.age * 59 + 1.3f), 0} * fade;
  }
  return offset;
}

Rgba Effects::FlashColor() const {
  Rgba color{1, 1, 1, 0};
  for (const Flash& f : flashes_) {
    // The strongest flash of the moment wins and colours are not mixed. At strength 1 a flash
    // begins at alpha 0.7, so the picture still shows through.
    const float a = Clamp01(0.7f * f.strength * (1 - f.progress()));
    if (a > color.a) color = {f.color.r, f.color.g, f.color.b, a};
  }
  return color;
}

float Effects::PunchScale(const GameObject& object) const {
  // The sine starts and ends at 0, so the object leaves and regains its own scale without a jump.
  // Halfway through a punch of strength 1 the scale is 1 + 0.25 * 1 * 0.5 = 1.125.
  float scale = 1;
  for (const Punch& p : punches_)
    if (p.object.get() == &object)
      scale += 0.25f * p.strength * std::sin(kPi * p.progress()) * (1 - p.progress());
  return scale;
}

}  // namespace Quillfen::Gfx
