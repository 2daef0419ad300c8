#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math/rect.h"
#include "platform/ui/text_anchor.h"

namespace Quillfen::Gfx {

// One glyph of laid-out text: where it goes (y up) and where it is in the atlas.
struct GlyphQuad {
  Platform::Vec2 min, max;
  Platform::Vec2 uvMin, uvMax;
  bool fauxBold = false;  // asked for bold from a face that has none: draw it thicker
};

// The UI's faces as signed distance fields in one atlas, so text stays sharp at every size:
// every character each face file holds (the build keeps only those the string tables use).
// A character is looked up in the regular face (the bold one for bold text), then in the
// fallback face, which carries the scripts the first has not (Japanese); kerning applies
// between neighbours of one face.
class Font {
 public:
  // The faces the build ships in `dir`: ui-regular.ttf, and when there, ui-bold.ttf and
  // ui-fallback.ttf. Without the bold face, bold text is drawn thicker from the regular one.
  static constexpr const char* kRegular = "ui-regular.ttf";
  static constexpr const char* kBold = "ui-bold.ttf";
  static constexpr const char* kFallback = "ui-fallback.ttf";
  static std::optional<Font> Load(const std::string& dir, std::string* error);

  // Lays UTF-8 `text` out in `box` (lines split at '\n'), each line `lineHeight` units tall,
  // placed as `anchor` says. A character no face has shows as '?'.
  std::vector<GlyphQuad> Layout(std::string_view text, bool bold, float lineHeight,
                                Platform::Rect box, Platform::TextAnchor anchor) const;
  // How wide the widest line of `text` runs (from pen to pen) and how tall its lines stand.
  Platform::Vec2 Measure(std::string_view text, bool bold, float lineHeight) const;
  // The characters of UTF-8 `text` that no face has (or that are no valid UTF-8), in order.
  std::vector<char32_t> Missing(std::string_view text, bool bold) const;

  // One byte a texel, top row first; 0.5 is the glyph's edge.
  const std::vector<uint8_t>& atlas() const { return atlas_; }
  int atlasWidth() const { return atlasWidth_; }
  int atlasHeight() const { return atlasHeight_; }

  // The code points of UTF-8 text; a malformed sequence gives U+FFFD.
  static std::vector<char32_t> Decode(std::string_view text);

 private:
  enum FaceIndex { kRegularFace, kBoldFace, kFallbackFace, kFaceCount };
  struct Glyph {
    int x = 0, y = 0, width = 0, height = 0;  // in the atlas
    float xOffset = 0, yOffset = 0;           // from the pen, y down, in baked pixels
    float advance = 0;
  };
  struct Face {
    bool loaded = false;
    float ascent = 0, descent = 0;  // baked pixels
    std::unordered_map<char32_t, Glyph> glyphs;
    std::unordered_map<uint64_t, float> kerning;  // (left << 32 | right), baked pixels
  };
  struct Placed {
    const Face* face;
    const Glyph* glyph;
    char32_t code;
    bool fauxBold;
  };

  const Face* FindGlyph(char32_t code, bool bold, const Glyph** glyph, bool* fauxBold) const;
  std::vector<Placed> Place(std::string_view line, bool bold) const;
  static float Kerning(const Placed& a, const Placed& b);
  static std::vector<std::string_view> Lines(std::string_view text);
  float LineWidth(const std::vector<Placed>& placed) const;

  Face faces_[kFaceCount];
  std::vector<uint8_t> atlas_;
  int atlasWidth_ = 0;
  int atlasHeight_ = 0;
};

}  // namespace Quillfen::Gfx
