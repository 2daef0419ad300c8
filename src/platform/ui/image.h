#pragma once

#include <string>
#include <utility>

#include "platform/math/mathf.h"
#include "platform/ui/graphic.h"

namespace Platform {

template <class E>
struct EnumNames;

// How much of an image is drawn when it is only partly filled.
enum class FillMethod { None, Horizontal, Vertical, Radial };

template <>
struct EnumNames<FillMethod> {
  static constexpr std::pair<FillMethod, const char*> kNames[] = {
      {FillMethod::None, "None"},
      {FillMethod::Horizontal, "Horizontal"},
      {FillMethod::Vertical, "Vertical"},
      {FillMethod::Radial, "Radial"},
  };
};

// A sprite, or a plain rectangle when the sprite is empty, tinted by the colour.
class Image : public Reflect<Image, Graphic> {
 public:
  static constexpr const char* kTypeName = "Image";
  static constexpr bool kListedLive = true;  // the renderer reads them
  static void Describe(Fields<Image>& f);

  std::string sprite;
  FillMethod fillMethod = FillMethod::None;
  // Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
  // Radial (clockwise): 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;

  // The drawn fraction, 0 to 1; ignored while fillMethod is None.
  float fillAmount() const { return Clamp01(fillAmount_); }
  // Values outside 0 to 1 are clamped, so a countdown that overshoots shows an empty image.
  void SetFillAmount(float amount) { fillAmount_ = Clamp01(amount); }

 private:
  float fillAmount_ = 1;
};

}  // namespace Platform
