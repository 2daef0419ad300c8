#pragma once

#include <memory>
#include <vector>

#include "app/bot/autoplay.h"
#include "app/bot/fingers.h"
#include "app/bot/level_view.h"
#include "app/bot/route.h"
#include "platform/input/input.h"

namespace Platform {
class World;
}

namespace Quillfen::App {

class NavGrid;
class TouchLog;

// Plays the game through touches alone, as a person holding the phone would. It
// looks at the level (where the areas, slots, dominoes and buttons are), plans a
// route on a grid around whatever blocks the character, holds a finger down and
// drags the floating joystick towards the next point of the route, re-aimed from
// where the character actually is, and taps the buttons on the screen. It never
// calls into the game: its only output is touches.
class Bot : public Autoplay {
 public:
  explicit Bot(const Platform::World& world);
  ~Bot();
  Bot(const Bot&) = delete;
  Bot& operator=(const Bot&) = delete;

  void Step(TouchLog& touches) override;

 private:
  struct Task {
    enum class Goal { None, Collect, Fill, Upgrade, Trash, Push, Hold };
    Goal goal = Goal::None;
    Footprint volume;     // the area to stand in
    Ground spot;          // where to stop, for the goals that stand somewhere
    Ground approach;      // Push: the place from which to walk up to the domino
    Ground heading;       // Fill: the way the character walks on out of the last slot
    bool settle = false;  // Hold: until fallen dominoes have been cleared away
    double until = 0;     // Hold: at least this long
    Kind kind = nullptr;  // Collect: what to take
    int target = 0;       // Collect: how many to carry when leaving
    std::vector<Platform::Handle> slots;  // Fill: the run, in the order walked
    Platform::Handle domino;              // Push: the one to push over
    double arrived = -1;                  // when it got where it stands
    bool routed = false;
  };
  struct PendingZoom {
    Platform::Handle arrow;
    double at = 0;
  };

  void NewLevel();
  void WatchArrows();
  bool ZoomSoon() const;
  bool InDanger(Ground at, float margin) const;
  int Reserved(Kind kind) const;
  bool Avoided(Platform::Handle slot) const;

  Task Choose();
  Task CollectTask(Kind kind, int target);
  Task FillTask();
  Task StandTask(Task::Goal goal, const Footprint& volume);
  Task AtArea(AreaView::Use use, Task::Goal goal);
  Task PushTask(int need);
  Task HoldTask();
  bool Done(Task& task);
  void Drive(Task& task);
  // Steps away from a standing domino the character has been next to for too long.
  void Linger();
  Route Plan(Task& task);
  std::unique_ptr<NavGrid> Grid(const Task& task) const;
  void Shop();
  bool WantCapacity() const;

  void Steer(Ground direction, float tilt);
  void Lift() { fingers_.Lift(); }
  bool Tap(const ButtonView& button) { return fingers_.Tap(button); }

  const Platform::Input& input_;  // the screen's size, which a window may change
  Eyes eyes_;
  LevelView view_;

  // The level under way.
  int levelScene_ = 0;
  double levelStart_ = 0;
  std::vector<std::pair<Platform::Handle, bool>> arrowsShown_;
  std::vector<PendingZoom> zooms_;
  std::vector<std::pair<Platform::Handle, double>> avoid_;  // slots found out of reach, until
  double nextShown_ = -1, toppleShown_ = -1, panelShown_ = -1;
  bool nextTapped_ = false, toppleTapped_ = false;

  // What the bot is doing, and the way there.
  Task task_;
  bool lastWasCollect_ = false;
  Route route_;
  std::unique_ptr<NavGrid> grid_;  // the one the route was planned on
  double replanAt_ = 0;
  double checkAt_ = 0;  // the next look at whether the character gets on
  Ground checkFrom_;
  float checkLeft_ = 0;
  int stuck_ = 0;
  double escapeUntil_ = -1;
  Ground escape_;
  // Standing dominoes the character is next to, since when: a stay of a second pushes one over.
  std::vector<std::pair<Platform::Handle, double>> beside_;

  Fingers fingers_;
  // Frames the character has stood still under a tilted stick, and where it stood.
  int unanswered_ = 0;
  Ground stoodAt_;
};

}  // namespace Quillfen::App
