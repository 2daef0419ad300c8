#include "platform/render/text_mesh.h"

#include "platform/content/fields.h"

namespace Platform {

void TextMesh::Describe(Fields<TextMesh>& f) {
  f.field("text", &TextMesh::text)
      .field("color", &TextMesh::color)
      .field("fontSize", &TextMesh::fontSize)
      .field("alignment", &TextMesh::alignment)
      .field("faceCamera", &TextMesh::faceCamera);
}

}  // namespace Platform
