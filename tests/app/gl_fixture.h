#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "gfx/capture.h"
#include "gfx/gl_window.h"
#include "platform/math/rgba.h"

// Renderer tests draw with the GL context of one hidden window per suite; under scripts/test
// that is Xvfb's Mesa, elsewhere whatever display there is.
class GlFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Quillfen::Gfx::WindowOptions options;
    options.visible = false;
    options.resizable = false;
    options.width = 64;
    options.height = 64;
    window_ = Quillfen::Gfx::GlWindow::Open(options, &windowError_);
  }
  static void TearDownTestSuite() { window_.reset(); }
  void SetUp() override {
    ASSERT_TRUE(window_) << "no GL context for the renderer: " << windowError_;
  }

  inline static std::unique_ptr<Quillfen::Gfx::GlWindow> window_;
  inline static std::string windowError_;
};

using PixelTest = std::function<bool(Platform::Rgba)>;

inline PixelTest Near(Platform::Rgba target, float tolerance) {
  return [=](Platform::Rgba c) {
    return std::abs(c.r - target.r) <= tolerance && std::abs(c.g - target.g) <= tolerance &&
           std::abs(c.b - target.b) <= tolerance;
  };
}

// Pixels within `radius` of (x, y), counted from the bottom-left corner, that pass `test`.
inline int CountPixels(const Quillfen::Gfx::Picture& picture, float x, float y, int radius,
                       const PixelTest& test) {
  int count = 0;
  const int cx = static_cast<int>(x), cy = static_cast<int>(y);
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx)
      if (dx * dx + dy * dy <= radius * radius && cx + dx >= 0 && cy + dy >= 0 &&
          cx + dx < picture.width && cy + dy < picture.height && test(picture.At(cx + dx, cy + dy)))
        ++count;
  return count;
}
