/*
 * Fills a label's drawn text from a string entry, looked up by key with its arguments.
 */
#include "platform/ui/text.h"

#include "platform/content/fields.h"
#include "platform/content/strings.h"

namespace Platform {

void Text::Describe(Fields<Text>& f) {
  f.field("text", &Text::text)
      .field("key", &Text::key)
      .field("fontSize", &Text::fontSize)
      .field("alignment", &Text::alignment)
      .field("bold", &Text::bold);
}

}  // namespace Platform

namespace Platform {

void Text::Show(std::string newKey, std::vector<std::string> newArgs) {
  key = std::move(newKey);
  args = std::move(newArgs);
  Relabel();
}

void Text::Relabel() {
  // An empty key leaves the text as it is, so showing one does not clear the label.
  if (!key.empty()) text = LabelText(world(), key, args);
}

}  // namespace Platform
