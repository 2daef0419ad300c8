/*
 * Lists by name the fields that drawn UI components share.
 */
#include "platform/ui/graphic.h"

#include "platform/content/fields.h"

namespace Platform {

void Graphic::Describe(Fields<Graphic>& f) {
  f.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace Platform
