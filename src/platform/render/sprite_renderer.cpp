/*
 * Ties a sprite's settings to their content names. Which of them sets its size depends on
 * drawMode: pixelsPerUnit for Simple, size for Sliced and Tiled.
 */
#include "platform/render/sprite_renderer.h"

#include "platform/content/fields.h"

namespace Platform {

void SpriteRenderer::Describe(Fields<SpriteRenderer>& f) {
  f.field("sprite", &SpriteRenderer::sprite)
      .field("color", &SpriteRenderer::color)
      .field("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit)
      .field("size", &SpriteRenderer::size)
      .field("flipX", &SpriteRenderer::flipX)
      .field("flipY", &SpriteRenderer::flipY)
      .field("drawMode", &SpriteRenderer::drawMode);
}

}  // namespace Platform
