#include "gfx/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace Quillfen::Gfx {

using Platform::Rect;
using Platform::TextAnchor;
using Platform::Vec2;

namespace {

constexpr float kBakePixels = 48;  // line height the fields are made at
constexpr int kPadding = 5;        // field reach around each glyph, in atlas texels
constexpr unsigned char kOnEdge = 128;
constexpr float kDistanceScale = 128.0f / kPadding;
constexpr int kAtlasWidth = 1024;

std::optional<std::vector<unsigned char>> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

struct Bitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

}  // namespace

std::optional<Font> Font::Load(const std::string& regularPath, std::string* error) {
  std::string boldPath = regularPath;
  if (const size_t dot = boldPath.rfind(".ttf"); dot != std::string::npos)
    boldPath.insert(dot, "-Bold");

  Font font;
  struct Pending {
    int face;
    int code;
    Bitmap bitmap;
  };
  std::vector<Pending> pending;
  const std::string paths[2] = {regularPath, boldPath};
  for (int f = 0; f < 2; ++f) {
    const auto data = ReadFile(paths[f]);
    stbtt_fontinfo info;
    if (!data ||
        !stbtt_InitFont(&info, data->data(), stbtt_GetFontOffsetForIndex(data->data(), 0))) {
      if (f == 1) break;  // no bold face: bold is drawn from the regular one
      *error = regularPath + ": not a readable TrueType font";
      return std::nullopt;
    }
    Face& face = font.faces_[static_cast<size_t>(f)];
    face.loaded = true;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const float scale = kBakePixels / static_cast<float>(ascent - descent);
    face.ascent = static_cast<float>(ascent) * scale;
    face.descent = static_cast<float>(descent) * scale;
    face.kerning.assign(kCount * kCount, 0);
    for (int i = 0; i < kCount; ++i) {
      const int code = kFirst + i;
      Glyph& glyph = face.glyphs[static_cast<size_t>(i)];
      int advance = 0, bearing = 0;
      stbtt_GetCodepointHMetrics(&info, code, &advance, &bearing);
      glyph.advance = static_cast<float>(advance) * scale;
      for (int j = 0; j < kCount; ++j)
        face.kerning[static_cast<size_t>(i * kCount + j)] =
            static_cast<float>(stbtt_GetCodepointKernAdvance(&info, code, kFirst + j)) * scale;
      int w = 0, h = 0, xoff = 0, yoff = 0;
      unsigned char* sdf = stbtt_GetCodepointSDF(&info, scale, code, kPadding, kOnEdge,
                                                 kDistanceScale, &w, &h, &xoff, &yoff);
      if (!sdf) continue;  // a blank glyph such as the space
      glyph.width = w;
      glyph.height = h;
      glyph.xOffset = static_cast<float>(xoff);
      glyph.yOffset = static_cast<float>(yoff);
      pending.push_back({f, i, {w, h, std::vector<uint8_t>(sdf, sdf + w * h)}});
      stbtt_FreeSDF(sdf, nullptr);
    }
  }

  // Shelf packing, tallest first, so rows waste little height.
  std::vector<size_t> order(pending.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return pending[a].bitmap.height > pending[b].bitmap.height;
  });
  int x = 0, y = 0, rowHeight = 0;
  for (size_t i : order) {
    Pending& p = pending[i];
    if (x + p.bitmap.width > kAtlasWidth) {
      x = 0;
      y += rowHeight + 1;
      rowHeight = 0;
    }
    Glyph& glyph = font.faces_[static_cast<size_t>(p.face)].glyphs[static_cast<size_t>(p.code)];
    glyph.x = x;
    glyph.y = y;
    x += p.bitmap.width + 1;
    rowHeight = std::max(rowHeight, p.bitmap.height);
  }
  font.atlasWidth_ = kAtlasWidth;
  font.atlasHeight_ = y + rowHeight;
  font.atlas_.assign(static_cast<size_t>(font.atlasWidth_ * font.atlasHeight_), 0);
  for (const Pending& p : pending) {
    const Glyph& glyph =
        font.faces_[static_cast<size_t>(p.face)].glyphs[static_cast<size_t>(p.code)];
    for (int row = 0; row < p.bitmap.height; ++row)
      std::copy_n(p.bitmap.pixels.begin() + row * p.bitmap.width, p.bitmap.width,
                  font.atlas_.begin() + (glyph.y + row) * kAtlasWidth + glyph.x);
  }
  return font;
}

std::vector<int> Font::Codes(std::string_view line) {
  std::vector<int> codes;
  for (size_t i = 0; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c >= 0x80) {
      // One '?' for a whole UTF-8 sequence: skip its continuation bytes.
      while (i + 1 < line.size() && (static_cast<unsigned char>(line[i + 1]) & 0xC0) == 0x80) ++i;
      codes.push_back('?' - kFirst);
    } else if (c >= kFirst && c < kFirst + kCount) {
      codes.push_back(c - kFirst);
    } else {
      codes.push_back('?' - kFirst);
    }
  }
  return codes;
}

float Font::LineWidth(const Face& face, const std::vector<int>& codes) const {
  float width = 0;
  for (size_t i = 0; i < codes.size(); ++i) {
    width += face.glyphs[static_cast<size_t>(codes[i])].advance;
    if (i + 1 < codes.size())
      width += face.kerning[static_cast<size_t>(codes[i] * kCount + codes[i + 1])];
  }
  return width;
}

std::vector<GlyphQuad> Font::Layout(std::string_view text, bool bold, float lineHeight, Rect box,
                                    TextAnchor anchor) const {
  std::vector<GlyphQuad> quads;
  const Face& face = FaceFor(bold);
  if (!face.loaded || lineHeight <= 0) return quads;
  const float k = lineHeight / (face.ascent - face.descent);
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  const Vec2 fraction = Platform::AnchorFraction(anchor);
  const float total = lineHeight * static_cast<float>(lines.size());
  const float top = box.y + (box.height - total) * fraction.y + total;
  const float w = static_cast<float>(atlasWidth_), h = static_cast<float>(atlasHeight_);
  for (size_t l = 0; l < lines.size(); ++l) {
    const std::vector<int> codes = Codes(lines[l]);
    float pen = box.x + (box.width - LineWidth(face, codes) * k) * fraction.x;
    const float baseline = top - static_cast<float>(l) * lineHeight - face.ascent * k;
    for (size_t i = 0; i < codes.size(); ++i) {
      const Glyph& g = face.glyphs[static_cast<size_t>(codes[i])];
      if (g.width > 0) {
        GlyphQuad q;
        q.min = {pen + g.xOffset * k, baseline - (g.yOffset + static_cast<float>(g.height)) * k};
        q.max = {q.min.x + static_cast<float>(g.width) * k,
                 q.min.y + static_cast<float>(g.height) * k};
        q.uvMin = {static_cast<float>(g.x) / w, static_cast<float>(g.y + g.height) / h};
        q.uvMax = {static_cast<float>(g.x + g.width) / w, static_cast<float>(g.y) / h};
        quads.push_back(q);
      }
      pen += g.advance * k;
      if (i + 1 < codes.size())
        pen += face.kerning[static_cast<size_t>(codes[i] * kCount + codes[i + 1])] * k;
    }
  }
  return quads;
}

}  // namespace Quillfen::Gfx
