#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/rect.h"
#include "platform/ui/text_anchor.h"

namespace Quillfen::Gfx {

// One glyph of laid-out text: where it goes (y up) and where it is in the atlas.
struct GlyphQuad {
  Platform::Vec2 min, max;
  Platform::Vec2 uvMin, uvMax;
};

// The printable ASCII glyphs of a TrueType face, and of its bold sibling when the system has
// one, as signed distance fields in one atlas, so text stays sharp at every size.
class Font {
 public:
  static constexpr int kFirst = 32;
  static constexpr int kCount = 95;

  // The bold face is looked for next to the regular one ("DejaVuSans.ttf" ->
  // "DejaVuSans-Bold.ttf"); without it, bold text is drawn thicker from the regular face.
  static std::optional<Font> Load(const std::string& regularPath, std::string* error);

  bool hasBold() const { return faces_[1].loaded; }

  // Lays `text` out in `box` (lines split at '\n'), each line `lineHeight` units tall, placed
  // as `anchor` says. Characters outside printable ASCII show as '?'.
  std::vector<GlyphQuad> Layout(std::string_view text, bool bold, float lineHeight,
                                Platform::Rect box, Platform::TextAnchor anchor) const;

  // One byte a texel, top row first; 0.5 is the glyph's edge.
  const std::vector<uint8_t>& atlas() const { return atlas_; }
  int atlasWidth() const { return atlasWidth_; }
  int atlasHeight() const { return atlasHeight_; }

 private:
  struct Glyph {
    int x = 0, y = 0, width = 0, height = 0;  // in the atlas
    float xOffset = 0, yOffset = 0;           // from the pen, y down, in baked pixels
    float advance = 0;
  };
  struct Face {
    bool loaded = false;
    float ascent = 0, descent = 0;  // baked pixels
    std::array<Glyph, kCount> glyphs;
    std::vector<float> kerning;  // kCount x kCount, baked pixels
  };

  const Face& FaceFor(bool bold) const { return faces_[bold && hasBold() ? 1 : 0]; }
  static std::vector<int> Codes(std::string_view line);
  float LineWidth(const Face& face, const std::vector<int>& codes) const;

  std::array<Face, 2> faces_;
  std::vector<uint8_t> atlas_;
  int atlasWidth_ = 0;
  int atlasHeight_ = 0;
};

}  // namespace Quillfen::Gfx
