#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "app/touch_log.h"
#include "platform/input/touch_script.h"
#include "platform/scene/world.h"

namespace Quillfen::App {

class Autoplay;

// Where a run's touches come from, tick by tick: a touch script (--touches), the bot
// (--bot), or a person through the window host's log. Every one of them goes through
// the same TouchLog, so any run can be written out (--record) and played back exactly.
class TouchFeed {
 public:
  // Null with a message naming the file when the touch script cannot be read or
  // --record's file cannot be written.
  static std::unique_ptr<TouchFeed> Open(Platform::World& world, const Options& options,
                                         std::string* error);
  ~TouchFeed();
  TouchFeed(const TouchFeed&) = delete;
  TouchFeed& operator=(const TouchFeed&) = delete;

  // Before the world's tick number `tick` (counted from 0, 1/60 s each): the earlier
  // ticks' events go to --record's file, then the script's events due by then and the
  // bot's step. Events a host gives through log() after this
  // are stamped with the next tick.
  void BeforeTick(long tick);
  // After that tick, so that a person's events wait for the next one.
  void AfterTick(long tick) { log_.SetFrame(tick + 1); }
  TouchLog& log() { return log_; }

  // The last touches to --record's file; false, naming it, when a write failed.
  bool Finish(std::string* error);

 private:
  explicit TouchFeed(Platform::World& world);

  TouchLog log_;
  std::optional<Platform::TouchScript> script_;
  std::unique_ptr<Autoplay> bot_;
  std::string recordError_;
};

}  // namespace Quillfen::App
