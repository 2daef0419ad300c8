/*
 * Runs a float tween through the slider's own getter and setter, reading the start value when the
 * tween starts.
 */
#include "platform/tween/ui_tweens.h"

#include "platform/ui/slider.h"

namespace Platform {

TweenHandle SliderValue(Tweens& tweens, Slider& slider, float to, float duration) {
  Ref<Slider> target(&slider);
  return tweens.To(
      target, [target] { return target->value(); },
      [target](float value) { target->SetValue(value); }, to, duration);
}

}  // namespace Platform
