/*
 * Decodes a picture into floating-point colours with the bottom row first. LoadPng checks the
 * size, decodes, flips the rows and hands them to FromPixels; GetPixel relies on that same layout.
 */
#include "platform/render/texture.h"

#include <stb_image.h>

#include <memory>
#include <string>

namespace Platform {

std::optional<Texture> Texture::LoadPng(const std::string& path, std::string* error,
                                        int largestSide) {
  int w = 0, h = 0, channels = 0;
  // If the header cannot be read, this check is passed over and the decode below reports the
  // failure.
  if (stbi_info(path.c_str(), &w, &h, &channels) && (w > largestSide || h > largestSide)) {
    if (error)
      *error = path + ": " + std::to_string(w) + "x" + std::to_string(h) +
               " pixels; a side may have at most " + std::to_string(largestSide);
    return std::nullopt;
  }
  // Asking for 4 channels gives four bytes per pixel whatever the file holds, which the row
  // arithmetic below needs.
  std::unique_ptr<unsigned char, void (*)(void*)> data(
      stbi_load(path.c_str(), &w, &h, &channels, 4), stbi_image_free);
  if (!data) {
    if (error) *error = path + ": not a readable picture (" + stbi_failure_reason() + ")";
    return std::nullopt;
  }
  std::vector<Rgba> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  // With h = 3, y = 0 takes file row 2 and y = 2 takes row 0.
  for (int y = 0; y < h; ++y) {
    // The file stores the top row first.
    const unsigned char* row =
        data.get() + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 4;
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = row + static_cast<size_t>(x) * 4;
      pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = {
          p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }
  }
  return FromPixels(w, h, std::move(pixels));
}

Texture Texture::FromPixels(int width, int height, std::vector<Rgba> bottomUpPixels) {
  Texture t;
  t.width_ = width;
  t.height_ = height;
  t.pixels_ = std::move(bottomUpPixels);
  return t;
}

Rgba Texture::GetPixel(int x, int y) const {
  // Outside the picture reads as transparent black.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

}  // namespace Platform
