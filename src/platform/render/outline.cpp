/*
 * Ties the colour and width of a highlight to their content names.
 */
#include "platform/render/outline.h"

#include "platform/content/fields.h"

namespace Platform {

void Outline::Describe(Fields<Outline>& f) {
  f.field("color", &Outline::color).field("width", &Outline::width);
}

}  // namespace Platform
