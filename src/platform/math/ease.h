#pragma once

#include <optional>
#include <string_view>

namespace Platform {

// Easing curves of tweens, by the names the content uses ("OutCirc").
enum class Ease {
  Unset,
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InElastic,
  OutElastic,
  InOutElastic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
};

// What a tween without an ease of its own uses; Unset evaluates as this.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased progress for t in [0, 1] (clamped): exactly 0 at 0 and exactly 1 at 1 on every curve;
// Back and Elastic leave [0, 1] in between.
float Evaluate(Ease ease, float t);

std::optional<Ease> EaseFromName(std::string_view name);
const char* EaseName(Ease ease);

}  // namespace Platform
