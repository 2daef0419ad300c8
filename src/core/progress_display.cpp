/*
 * Exposes the fill and icon images as named fields and has no behaviour of its own.
 */
#include "core/progress_display.h"

#include "platform/content/fields.h"
#include "platform/ui/image.h"

using namespace Platform;

void ProgressDisplay::Describe(Fields<ProgressDisplay>& f) {
  f.field("fill", &ProgressDisplay::fill).field("icon", &ProgressDisplay::icon);
}
