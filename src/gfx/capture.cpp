/*
 * Draws a frame into an offscreen target, reads it back and can write it as a PNG. OpenGL returns
 * the bottom row first, so Capture flips the rows: a Picture is stored from the top down, as the
 * PNG writer expects, while At still counts y from the bottom.
 */
#include "gfx/capture.h"

#include <stb_image_write.h>

#include "gfx/gl_object.h"

namespace Quillfen::Gfx {

Platform::Rgba Picture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  // For a picture 4 wide and 3 high, x = 1 and y = 0 give (2 * 4 + 1) * 4 = 36, a byte in the last
  // stored row.
  const size_t i =
      (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
      4;
  return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

Picture Capture(Renderer& renderer, int width, int height) {
  GlRenderbuffer color = GlRenderbuffer::Create();
  glBindRenderbuffer(GL_RENDERBUFFER, color.get());
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  GlFramebuffer target = GlFramebuffer::Create();
  glBindFramebuffer(GL_FRAMEBUFFER, target.get());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color.get());
  renderer.Draw(width, height, target.get());

  Picture picture;
  picture.width = width;
  picture.height = height;
  std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  // The target is bound again for reading, so the result does not depend on what Draw left bound.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target.get());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  const size_t row = static_cast<size_t>(width) * 4;
  picture.rgba.resize(bottomUp.size());
  for (int y = 0; y < height; ++y)
    std::copy_n(
        bottomUp.begin() + static_cast<long>(static_cast<size_t>(y) * row), row,
        picture.rgba.begin() + static_cast<long>(static_cast<size_t>(height - 1 - y) * row));
  return picture;
}

bool SavePng(const Picture& picture, const std::string& path, std::string* error) {
  if (!stbi_write_png(path.c_str(), picture.width, picture.height, 4, picture.rgba.data(),
                      picture.width * 4)) {
    *error = path + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace Quillfen::Gfx
