#pragma once

// The keys of the saved progress; each holds a 32-bit integer.
namespace Quillfen::Core::SaveKeys {

inline constexpr const char* kLevel = "level";                  // current level index, from 0
inline constexpr const char* kHardCurrency = "hardCurrency";    // balance
inline constexpr const char* kSpeedLevel = "speedLevel";        // speed upgrades bought
inline constexpr const char* kCapacityLevel = "capacityLevel";  // capacity upgrades bought
inline constexpr const char* kOnboardStep = "onboardstep";      // onboarding step reached, 0 to 5

}  // namespace Quillfen::Core::SaveKeys
