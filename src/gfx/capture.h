#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/renderer.h"
#include "platform/math/rgba.h"

namespace Quillfen::Gfx {

// An RGBA picture, 8 bits a channel, top row first as image files store it.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;

  // The pixel x from the left, y from the bottom: the game's screen convention.
  Platform::Rgba At(int x, int y) const;
};

// Draws the renderer's current state into an offscreen buffer of that size and reads it.
Picture Capture(Renderer& renderer, int width, int height);

// False and a message when the file cannot be written.
bool SavePng(const Picture& picture, const std::string& path, std::string* error);

}  // namespace Quillfen::Gfx
