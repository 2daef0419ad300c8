/*
 * Maps a tween's progress to eased progress, and converts eases to and from their names. Evaluate
 * settles the end points itself and passes Curve only values strictly between 0 and 1, which keeps
 * the square roots there real. One table serves both name conversions: EaseFromName searches it,
 * while EaseName indexes it directly and so depends on the order checked at compile time.
 */
#include "platform/math/ease.h"

#include <cmath>
#include <cstddef>
#include <iterator>

#include "platform/math/mathf.h"

namespace Platform {

namespace {

struct Named {
  Ease ease;
  const char* name;
};

// In enumerator order, so that an ease indexes its own entry.
constexpr Named kNames[] = {
    {Ease::Unset, "Unset"},           {Ease::Linear, "Linear"},
    {Ease::InSine, "InSine"},         {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},   {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},       {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},       {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"}, {Ease::InQuart, "InQuart"},
    {Ease::OutQuart, "OutQuart"},     {Ease::InOutQuart, "InOutQuart"},
    {Ease::InQuint, "InQuint"},       {Ease::OutQuint, "OutQuint"},
    {Ease::InOutQuint, "InOutQuint"}, {Ease::InExpo, "InExpo"},
    {Ease::OutExpo, "OutExpo"},       {Ease::InOutExpo, "InOutExpo"},
    {Ease::InCirc, "InCirc"},         {Ease::OutCirc, "OutCirc"},
    {Ease::InOutCirc, "InOutCirc"},   {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"}, {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBack, "InBack"},         {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},   {Ease::InBounce, "InBounce"},
    {Ease::OutBounce, "OutBounce"},   {Ease::InOutBounce, "InOutBounce"},
};

// The size comparison catches eases missing from the end of the table, which the loop cannot
// notice. It names the last enumerator, so an ease added after InOutBounce has to take its place
// here.
constexpr bool NamesInOrder() {
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    if (static_cast<std::size_t>(kNames[i].ease) != i) return false;
  return std::size(kNames) == static_cast<std::size_t>(Ease::InOutBounce) + 1;
}
static_assert(NamesInOrder(), "kNames must list every ease in enumerator order");

// Sets how far the Back curves overshoot: with this value InBack dips to about -0.1 near t = 0.42.
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas of equal steepness, each moved to its own low point, that meet at height 1. At t
// = 1 / d the first gives 7.5625 / 7.5625 = 1, and the second starts there with 0.25 + 0.75 = 1,
// then sinks to 0.75 at 1.5 / d.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// The curves away from the end points, which Evaluate pins.
float Curve(Ease ease, float t) {
  using std::pow;
  using std::sin;
  using std::sqrt;
  // The distance left to the end. An Out curve is its In curve turned around, 1 - In(u).
  float u = 1.0f - t;
  bool firstHalf = t < 0.5f;
  switch (ease) {
    case Ease::Unset:
      // Recurses just once because kDefaultEase is a real curve; set to Unset, it would never
      // return.
      return Curve(kDefaultEase, t);
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.0f - std::cos(t * kPi / 2.0f);
    case Ease::OutSine:
      return sin(t * kPi / 2.0f);
    case Ease::InOutSine:
      return (1.0f - std::cos(kPi * t)) / 2.0f;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1.0f - u * u;
    case Ease::InOutQuad:
      // The factor makes the halves meet in the middle: 2 * 0.25 = 0.5 at t = 0.5. The cubic,
      // quartic and quintic curves need 4, 8 and 16 for the same reason.
      return firstHalf ? 2.0f * t * t : 1.0f - 2.0f * u * u;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1.0f - u * u * u;
    case Ease::InOutCubic:
      return firstHalf ? 4.0f * t * t * t : 1.0f - 4.0f * u * u * u;
    case Ease::InQuart:
      return pow(t, 4.0f);
    case Ease::OutQuart:
      return 1.0f - pow(u, 4.0f);
    case Ease::InOutQuart:
      return firstHalf ? 8.0f * pow(t, 4.0f) : 1.0f - 8.0f * pow(u, 4.0f);
    case Ease::InQuint:
      return pow(t, 5.0f);
    case Ease::OutQuint:
      return 1.0f - pow(u, 5.0f);
    case Ease::InOutQuint:
      return firstHalf ? 16.0f * pow(t, 5.0f) : 1.0f - 16.0f * pow(u, 5.0f);
    case Ease::InExpo:
      return pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo:
      return 1.0f - pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      return firstHalf ? pow(2.0f, 20.0f * t - 10.0f) / 2.0f
                       : 1.0f - pow(2.0f, 10.0f - 20.0f * t) / 2.0f;
    case Ease::InCirc:
      return 1.0f - sqrt(1.0f - t * t);
    case Ease::OutCirc:
      return sqrt(1.0f - u * u);
    case Ease::InOutCirc:
      return firstHalf ? (1.0f - sqrt(1.0f - 4.0f * t * t)) / 2.0f
                       : (1.0f + sqrt(1.0f - 4.0f * u * u)) / 2.0f;
    case Ease::InElastic:
      // The wave repeats every 0.3 of t while its height grows. The 10.75 brings the sine to -1 at
      // t = 1, so the curve arrives at 1.
      return -pow(2.0f, 10.0f * t - 10.0f) * sin((10.0f * t - 10.75f) * (2.0f * kPi / 3.0f));
    case Ease::OutElastic:
      return pow(2.0f, -10.0f * t) * sin((10.0f * t - 0.75f) * (2.0f * kPi / 3.0f)) + 1.0f;
    case Ease::InOutElastic: {
      // At t = 0.5 the wave is -1, so both halves give 0.5 and join without a jump.
      float wave = sin((20.0f * t - 11.125f) * (2.0f * kPi / 4.5f));
      return firstHalf ? -pow(2.0f, 20.0f * t - 10.0f) * wave / 2.0f
                       : pow(2.0f, 10.0f - 20.0f * t) * wave / 2.0f + 1.0f;
    }
    case Ease::InBack:
      return t * t * ((kBack + 1.0f) * t - kBack);
    case Ease::OutBack:
      return 1.0f - u * u * ((kBack + 1.0f) * u - kBack);
    case Ease::InOutBack: {
      // Runs from 0 up to 1 in the first half and back down in the second: t = 0.25 and t = 0.75
      // both give 0.5, and the second result is subtracted from 1.
      float s = firstHalf ? 2.0f * t : 2.0f * u;
      float half = s * s * ((kBackInOut + 1.0f) * s - kBackInOut) / 2.0f;
      return firstHalf ? half : 1.0f - half;
    }
    case Ease::InBounce:
      return 1.0f - OutBounce(u);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return firstHalf ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f
                       : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
  }
  return t;
}

}  // namespace

// A t that is not a number gives 0, as it fails the first comparison.
float Evaluate(Ease ease, float t) {
  // Pinned rather than computed: the exponential and bounce formulas miss 0 and 1 by a little.
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  return Curve(ease, t);
}

std::optional<Ease> EaseFromName(std::string_view name) {
  for (const Named& entry : kNames)
    if (name == entry.name) return entry.ease;
  return std::nullopt;
}

const char* EaseName(Ease ease) { return kNames[static_cast<std::size_t>(ease)].name; }

}  // namespace Platform
