#pragma once

#include <deque>
#include <random>
#include <utility>

#include "app/bot/autoplay.h"
#include "app/bot/fingers.h"
#include "app/bot/level_view.h"
#include "platform/input/input.h"

namespace Platform {
class World;
}

namespace Quillfen::App {

// Plays like a sloppy person who has understood the game: it knows what to fetch and
// where to bring it, but looks at the screen only every 250 to 400 ms, reacts to what it
// saw a moment before, drags its thumb roughly the right way and roughly the right
// length, walks straight at its goal without minding the dominoes on the way, and now
// and then lifts its thumb for a moment. It never pushes a domino over on purpose. The
// seed makes each run its own, and the same seed the same run.
class HumanBot : public Autoplay {
 public:
  HumanBot(const Platform::World& world, unsigned seed);

  void Step(TouchLog& touches) override;

 private:
  enum class Goal { None, Collect, Fill, Upgrade, Trash };

  void NewLevel();
  bool Buttons();
  void Reaim();
  void Choose(Ground seen);
  bool WantCapacity() const;
  // Where the character was on the screen the given time ago.
  Ground Seen(double ago) const;
  void Drag(Ground direction, float length);
  double Uniform(double lo, double hi) { return std::uniform_real_distribution<>(lo, hi)(dice_); }

  const Platform::Input& input_;
  Eyes eyes_;
  Fingers fingers_;
  std::mt19937 dice_;
  LevelView view_;
  std::deque<std::pair<double, Ground>> seen_;  // the character's recent places, oldest first

  int levelScene_ = 0;
  double levelStart_ = 0;
  double nextShown_ = -1, toppleShown_ = -1, panelShown_ = -1;
  double nextDelay_ = 0, toppleDelay_ = 0, panelDelay_ = 0;

  Goal goal_ = Goal::None;
  Kind kind_ = nullptr;    // Collect: the kind wanted
  Ground target_;          // where it heads
  Footprint volume_;       // Collect, Upgrade, Trash: the area to stand in
  double standing_ = -1;   // since when it stands in its area
  double reaimAt_ = 0;     // the next look at the screen
  double pauseUntil_ = 0;  // thumb lifted for a moment
  Ground heading_;         // the way it was last dragged
  Platform::Vec2 anchor_;  // where it believes the stick's centre is
  Ground progressFrom_;    // to notice it is getting nowhere
  double progressAt_ = 0;
  double detourUntil_ = 0;
  float detourTurn_ = 0;  // radians
};

}  // namespace Quillfen::App
