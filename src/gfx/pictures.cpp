/*
 * Turns sprite names into mipmapped GL textures and remembers the outcome for each name. Find
 * looks among the loaded pictures, then among the failed names, and only then reads the PNG,
 * converts it to bytes and uploads it. Each success gets an id, which quads carry in place of the
 * texture and which Texture turns back into a GL name at drawing time.
 */
#include "gfx/pictures.h"

#include <algorithm>
#include <optional>

#include "platform/content/asset_database.h"
#include "platform/log/log.h"
#include "platform/render/texture.h"

namespace Quillfen::Gfx {

using namespace Platform;

namespace {

std::string PathOf(const GameObject& go) {
  std::string path = go.name();
  for (const GameObject* p = go.parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return go.scene() ? path + " in " + go.scene()->path() : path;
}

}  // namespace

const PictureTexture* Pictures::Find(const std::string& sprite, const GameObject& user) {
  if (const auto it = loaded_.find(sprite); it != loaded_.end()) return &it->second;
  // A failure lasts as long as this object: a file that appears later is not tried again.
  if (failed_.count(sprite)) return nullptr;
  const AssetDatabase* assets = world_.Get<AssetDatabase>();
  const std::string file =
      (assets ? assets->root() : std::string("assets")) + "/" + sprite + ".png";
  std::string error;
  std::optional<Platform::Texture> pixels;
  if (!AssetDatabase::InsideContent(sprite))
    error = "\"" + sprite + "\": a sprite names a picture below assets/";
  else if (!assets)
    error = file + ": no content to read pictures from";
  else
    pixels = Platform::Texture::LoadPng(file, &error);
  if (!pixels) {
    failed_[sprite] = true;
    world_.log().Error(error + " (the sprite of " + PathOf(user) + "); drawn plain");
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(pixels->width()) * static_cast<size_t>(pixels->height()) * 4);
  for (int y = 0; y < pixels->height(); ++y)
    for (int x = 0; x < pixels->width(); ++x) {
      const Rgba p = pixels->GetPixel(x, y);
      // Rounds to the nearest byte: 0.5 gives 127.5 + 0.5, which is cut to 128.
      for (float c : {p.r, p.g, p.b, p.a})
        bytes.push_back(static_cast<uint8_t>(std::clamp(c, 0.0f, 1.0f) * 255 + 0.5f));
    }
  // References to a std::map's elements survive later insertions, so the pointer returned below
  // stays good while more pictures load.
  PictureTexture& picture = loaded_[sprite];
  picture.width = pixels->width();
  picture.height = pixels->height();
  picture.texture = GlTexture::Create();
  glBindTexture(GL_TEXTURE_2D, picture.texture.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Bottom row first, as the texture's own origin is.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width, picture.height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, bytes.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  byId_.push_back(picture.texture.get());
  // Taken after the push, so the first picture gets 1 and 0 stays free to mean no picture.
  picture.id = static_cast<uint32_t>(byId_.size());
  return &picture;
}

GLuint Pictures::Texture(uint32_t id) const {
  return id > 0 && id <= byId_.size() ? byId_[id - 1] : 0;
}

}  // namespace Quillfen::Gfx
