/*
 * Feeds a run's touches into one log from a script, a bot or both. A host opens it, calls it
 * before each tick and finishes it after the last, which is when a failed recording is reported.
 */
#include "app/touch_feed.h"

#include "app/bot/bot.h"
#include "app/bot/human_bot.h"

namespace Quillfen::App {

using namespace Platform;

TouchFeed::TouchFeed(World& world) : log_(world.input()) {}

TouchFeed::~TouchFeed() = default;

std::unique_ptr<TouchFeed> TouchFeed::Open(World& world, const Options& options,
                                           std::string* error) {
  std::unique_ptr<TouchFeed> feed(new TouchFeed(world));
  if (!options.touchesPath.empty()) {
    feed->script_ = TouchScript::Load(options.touchesPath, error);
    if (!feed->script_) return nullptr;
  }
  if (!options.recordPath.empty() && !feed->log_.RecordTo(options.recordPath, error))
    return nullptr;
  // The human-like bot wins when both flags are set.
  if (options.humanBot) {
    feed->bot_ = std::make_unique<HumanBot>(world, static_cast<unsigned>(options.seed.value_or(1)));
  } else if (options.bot) {
    feed->bot_ = std::make_unique<Bot>(world);
  }
  return feed;
}

void TouchFeed::BeforeTick(long tick) {
  // After a failed write nothing more is flushed, so the first error is kept for Finish.
  if (recordError_.empty()) log_.Flush(&recordError_);
  // Set before the script and bot act, because the log stamps events with its current frame.
  log_.SetFrame(tick);
  if (script_)
    script_->Feed(static_cast<double>(tick) / 60.0, [&](const TouchEvent& e) { log_.Apply(e); });
  if (bot_) bot_->Step(log_);
}

bool TouchFeed::Finish(std::string* error) {
  if (recordError_.empty()) log_.Flush(&recordError_);
  if (recordError_.empty()) return true;
  *error = recordError_;
  return false;
}

}  // namespace Quillfen::App
