#include "platform/ui/text.h"

#include "platform/content/fields.h"

namespace Platform {

void Text::Describe(Fields<Text>& f) {
  f.field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("alignment", &Text::alignment)
      .field("bold", &Text::bold);
}

}  // namespace Platform
