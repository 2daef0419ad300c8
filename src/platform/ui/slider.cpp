/*
 * Keeps a number within a range and passes its share of that range to an image's fill.
 */
#include "platform/ui/slider.h"

#include <cmath>

#include "platform/content/fields.h"
#include "platform/ui/image.h"

namespace Platform {

void Slider::Describe(Fields<Slider>& f) {
  f.field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("wholeNumbers", &Slider::wholeNumbers)
      .field("value", &Slider::value_)
      .field("fillImage", &Slider::fillImage);
}

float Slider::value() const {
  float v = value_;
  if (v < minValue) v = minValue;
  if (v > maxValue) v = maxValue;
  return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float newValue) {
  value_ = newValue;
  // value() reads value_, so the raw number goes in first and the limited one replaces it: with a
  // range of 0 to 10, 12 is kept as 10, even if maxValue grows later.
  value_ = value();
  UpdateFill();
}

float Slider::normalizedValue() const {
  const float range = maxValue - minValue;
  return range != 0 ? Clamp01((value() - minValue) / range) : 0.0f;
}

void Slider::UpdateFill() {
  if (fillImage) fillImage->SetFillAmount(normalizedValue());
}

}  // namespace Platform
