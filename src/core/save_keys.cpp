/*
 * Keeps the saved integers within the limits listed in kRanges. InRange and Load both find a key's
 * row through RangeOf, so a new key needs a row there before either is called with it.
 */
#include "core/save_keys.h"

#include <fmt/format.h>

#include <algorithm>
#include <cassert>

#include "platform/log/log.h"
#include "platform/save/save_store.h"
#include "platform/scene/world.h"

namespace Quillfen::Core::SaveKeys {

namespace {

const Range& RangeOf(std::string_view key) {
  const Range* range = std::find_if(std::begin(kRanges), std::end(kRanges),
                                    [key](const Range& r) { return key == r.key; });
  assert(range != std::end(kRanges) && "not a key of the saved progress");
  return *range;
}

}  // namespace

int InRange(std::string_view key, int value) {
  const Range& range = RangeOf(key);
  return std::clamp(value, range.min, range.max);
}

// A saved speedLevel of 45 becomes 30, is logged and written back; the next Load finds 30 and
// stays silent. The fallback is returned as given, neither clamped nor saved.
int Load(Platform::World& world, std::string_view key, int fallback) {
  Platform::SaveStore& save = world.save();
  if (!save.HasKey(key)) return fallback;
  const int saved = save.GetInt(key);
  const int value = InRange(key, saved);
  if (value != saved) {
    const Range& range = RangeOf(key);
    world.log().Warning(fmt::format("Saved progress: {} was {}, outside {} to {}; it is now {}",
                                    key, saved, range.min, range.max, value));
    save.SetInt(key, value);
  }
  return value;
}

}  // namespace Quillfen::Core::SaveKeys
