#pragma once

#include <climits>
#include <string_view>

namespace Platform {
class World;
}

// The keys of the saved progress; each holds a 32-bit integer.
namespace Quillfen::Core::SaveKeys {

inline constexpr const char* kLevel = "level";                  // current level index, from 0
inline constexpr const char* kHardCurrency = "hardCurrency";    // balance
inline constexpr const char* kSpeedLevel = "speedLevel";        // speed upgrades bought
inline constexpr const char* kCapacityLevel = "capacityLevel";  // capacity upgrades bought
inline constexpr const char* kOnboardStep = "onboardstep";      // onboarding step reached, 0 to 5
// The player's settings; a save without them plays with sound and haptics on, in the
// system's language.
inline constexpr const char* kSound = "sound";        // 1 on, 0 off
inline constexpr const char* kHaptics = "haptics";    // 1 on, 0 off
inline constexpr const char* kLanguage = "language";  // the chosen language's code, packed

// Each upgrade's price table has this many levels; a row at the end buys nothing more.
inline constexpr int kUpgradeLevels = 30;
// The caption shows the level index + 1, which must still be an int.
inline constexpr int kMaxLevel = INT_MAX - 1;
inline constexpr int kLastOnboardStep = 5;

// What the game itself can write under each key. Anything else comes from a damaged or edited
// save and would leave the player on a level that does not exist, running through walls or
// unable to carry a domino.
struct Range {
  const char* key;
  int min;
  int max;
};
inline constexpr Range kRanges[] = {
    {kLevel, 0, kMaxLevel},
    {kHardCurrency, 0, INT_MAX},
    {kSpeedLevel, 0, kUpgradeLevels},
    {kCapacityLevel, 0, kUpgradeLevels},
    {kOnboardStep, 0, kLastOnboardStep},
    {kSound, 0, 1},
    {kHaptics, 0, 1},
    {kLanguage, 0, INT_MAX},
};

// `value` brought into the range of `key`, one of the keys above.
int InRange(std::string_view key, int value);

// The saved value of `key`, or `fallback` when the save has none. A value out of range is
// brought into it and written back, with one log line naming the key, the value read and the
// value used; so the repair is logged once and every later reader sees the repaired value.
int Load(Platform::World& world, std::string_view key, int fallback = 0);

}  // namespace Quillfen::Core::SaveKeys
