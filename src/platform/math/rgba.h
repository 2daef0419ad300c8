#pragma once

#include <optional>
#include <string_view>

#include "platform/math/mathf.h"

namespace Platform {

// Colour with components from 0 to 1; white by default, as a fresh material or image is.
struct Rgba {
  float r = 1, g = 1, b = 1, a = 1;

  // "#rrggbb" (opaque) or "#rrggbbaa", hex digits of either case; anything else is nullopt.
  static std::optional<Rgba> FromHex(std::string_view hex);
};

constexpr bool operator==(Rgba p, Rgba q) {
  return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
}
constexpr bool operator!=(Rgba p, Rgba q) { return !(p == q); }

constexpr float SqrDistance(Rgba p, Rgba q) {
  float dr = p.r - q.r, dg = p.g - q.g, db = p.b - q.b, da = p.a - q.a;
  return dr * dr + dg * dg + db * db + da * da;
}

constexpr bool Approx(Rgba p, Rgba q) { return SqrDistance(p, q) < kEqualSqrDistance; }

// Opaque white within 1e-5, alpha included.
constexpr bool IsWhite(Rgba c) { return Approx(c, Rgba{}); }

constexpr Rgba Lerp(Rgba p, Rgba q, float t) {
  t = Clamp01(t);
  return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t,
          p.a + (q.a - p.a) * t};
}

}  // namespace Platform
