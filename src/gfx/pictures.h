#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gfx/gl_object.h"

namespace Platform {
class GameObject;
class World;
}  // namespace Platform

namespace Quillfen::Gfx {

// A picture file of the content as a texture.
struct PictureTexture {
  uint32_t id = 0;  // 1 and up; what a quad names it by
  int width = 0, height = 0;
  GlTexture texture;
};

// The pictures that sprites name (assets/<sprite>.png), each read once, on first use, into a
// texture of its own. A name that cannot be read is logged once, with the file and who asked
// for it, and then stays unread. Needs a current GL context.
class Pictures {
 public:
  explicit Pictures(Platform::World& world) : world_(world) {}

  // Null when the picture cannot be read; the message names the object that asked for it.
  const PictureTexture* Find(const std::string& sprite, const Platform::GameObject& user);
  // The texture of a picture by its id.
  GLuint Texture(uint32_t id) const;

 private:
  Platform::World& world_;
  std::map<std::string, PictureTexture> loaded_;
  std::map<std::string, bool> failed_;
  std::vector<GLuint> byId_;
};

}  // namespace Quillfen::Gfx
