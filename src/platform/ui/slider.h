#pragma once

#include "platform/content/reflect.h"
#include "platform/scene/ref.h"

namespace Platform {

class Image;

// A bar that shows a value between minValue and maxValue through the fill of fillImage.
class Slider : public Reflect<Slider> {
 public:
  static constexpr const char* kTypeName = "Slider";
  static void Describe(Fields<Slider>& f);

  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  Ref<Image> fillImage;

  // Within the current range (and rounded with wholeNumbers), also after the range changed.
  float value() const;
  void SetValue(float newValue);
  // 0 at minValue, 1 at maxValue; 0 while the range is empty.
  float normalizedValue() const;

  // A range changed by code without a new value still shows by the end of the frame.
  void LateUpdate() override { UpdateFill(); }

 private:
  void UpdateFill();

  float value_ = 0;
};

}  // namespace Platform
