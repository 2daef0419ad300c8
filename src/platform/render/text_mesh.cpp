/*
 * Keeps a world label's words in step with its string key: Show stores a key with its arguments,
 * then Relabel looks the words up.
 */
#include "platform/render/text_mesh.h"

#include "platform/content/fields.h"
#include "platform/content/strings.h"

namespace Platform {

void TextMesh::Describe(Fields<TextMesh>& f) {
  f.field("text", &TextMesh::text)
      .field("key", &TextMesh::key)
      .field("color", &TextMesh::color)
      .field("fontSize", &TextMesh::fontSize)
      .field("alignment", &TextMesh::alignment)
      .field("faceCamera", &TextMesh::faceCamera);
}

}  // namespace Platform

namespace Platform {

void TextMesh::Show(std::string newKey, std::vector<std::string> newArgs) {
  key = std::move(newKey);
  args = std::move(newArgs);
  Relabel();
}

void TextMesh::Relabel() {
  // Without a key, the text set directly is kept.
  if (!key.empty()) text = LabelText(world(), key, args);
}

}  // namespace Platform
