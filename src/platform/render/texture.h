#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/math/rgba.h"

namespace Platform {

// The pixels of a picture, read from a PNG. Pixel (0, 0) is the bottom-left
// corner, as screen positions are.
class Texture {
 public:
  // Null and a message naming the file when it cannot be read, or when a side of it is
  // longer than `largestSide` pixels (told from its header, before it is decoded).
  static std::optional<Texture> LoadPng(const std::string& path, std::string* error,
                                        int largestSide = kLargestSide);
  static constexpr int kLargestSide = 16384;
  static Texture FromPixels(int width, int height, std::vector<Rgba> bottomUpPixels);

  int width() const { return width_; }
  int height() const { return height_; }
  Rgba GetPixel(int x, int y) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Rgba> pixels_;  // bottom row first
};

}  // namespace Platform
