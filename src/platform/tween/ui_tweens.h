#pragma once

#include "platform/tween/tweens.h"

namespace Platform {

class Slider;

// The slider's value; the slider keeps it within its range and rounds it when it takes whole
// numbers only.
TweenHandle SliderValue(Tweens& tweens, Slider& slider, float to, float duration);

}  // namespace Platform
