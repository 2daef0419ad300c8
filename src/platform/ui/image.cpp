/*
 * Lists an image's fields by name; fillAmount_ is bound directly, not through SetFillAmount, so
 * fillAmount() clamps on reading too.
 */
#include "platform/ui/image.h"

#include "platform/content/fields.h"

namespace Platform {

void Image::Describe(Fields<Image>& f) {
  f.field("sprite", &Image::sprite)
      .field("fillMethod", &Image::fillMethod)
      .field("fillOrigin", &Image::fillOrigin)
      .field("fillAmount", &Image::fillAmount_);
}

}  // namespace Platform
