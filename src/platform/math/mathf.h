#pragma once

#include <cmath>
#include <limits>

namespace Platform {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

// The game's rule for "equal" positions and for a white colour: squared distance below this,
// that is, within 1e-5.
inline constexpr float kEqualSqrDistance = 9.9999994e-11f;

constexpr float Clamp(float value, float min, float max) {
  return value < min ? min : (value > max ? max : value);
}

constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

// Wraps t into [0, length). A result that rounds up to length wraps to 0, so callers that
// bring angles into [0, 360) never see 360.
inline float Repeat(float t, float length) {
  float r = t - std::floor(t / length) * length;
  if (r < 0.0f) r += length;  // t / length rounded up to a whole number
  return r >= length ? 0.0f : r;
}

// Shortest signed turn from current to target, in degrees, in (-180, 180].
inline float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  return delta > 180.0f ? delta - 360.0f : delta;
}

// Steps current toward target by at most maxDelta without overshooting.
inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + std::copysign(maxDelta, target - current);
}

namespace detail {

// Float to int without undefined behaviour: out-of-range values saturate and NaN gives 0,
// so a division by zero upstream (a level without slots) cannot crash a caption.
inline int SaturatingToInt(float whole) {
  if (std::isnan(whole)) return 0;
  if (whole <= static_cast<float>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  if (whole >= static_cast<float>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  return static_cast<int>(whole);
}

}  // namespace detail

// Nearest integer, a tie going to the even one (12.5 -> 12, 13.5 -> 14). Independent of the
// floating-point rounding mode.
inline int RoundToEven(float value) {
  float below = std::floor(value);
  float fraction = value - below;  // exact for floats
  float rounded = below;
  if (fraction > 0.5f || (fraction == 0.5f && std::fmod(below, 2.0f) != 0.0f)) rounded += 1.0f;
  return detail::SaturatingToInt(rounded);
}

// a + b held within the range of int instead of wrapping around.
constexpr int SaturatingAdd(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(sum);
}

inline int FloorToInt(float value) { return detail::SaturatingToInt(std::floor(value)); }
inline int CeilToInt(float value) { return detail::SaturatingToInt(std::ceil(value)); }

}  // namespace Platform
