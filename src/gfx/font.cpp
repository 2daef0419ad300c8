/*
 * Bakes TrueType faces into one atlas of signed distance fields, then lays UTF-8 text out as
 * textured quads. Load does all the building: it bakes the glyphs, packs them by height and copies
 * them into the atlas once its height is known. After that the font is only read. Measure and
 * Layout both split text into lines, let Place choose a face and glyph for each character and sum
 * widths with LineWidth, so measured and drawn widths agree. Glyph metrics stay in baked pixels
 * until a requested line height scales them.
 */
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
// The field drops by 25.6 a texel from 128 at the edge, so it reaches 0 at the outer border of the
// padding.
constexpr float kDistanceScale = 128.0f / kPadding;
constexpr int kAtlasWidth = 1024;
constexpr char32_t kFirst = 0x20;   // below are control characters
constexpr char32_t kLast = 0xFFFF;  // the string tables keep to the basic plane
constexpr char32_t kMissing = U'?';
// Lies within the baked range, so a face that holds this character shows it; otherwise Place puts
// '?' there.
constexpr char32_t kInvalid = 0xFFFD;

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

std::vector<char32_t> Font::Decode(std::string_view text) {
  std::vector<char32_t> codes;
  size_t i = 0;
  while (i < text.size()) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    // The lead byte's top bits tell the length and the mask keeps its share of the code. A stray
    // continuation byte, or a lead of 0xF8 and up, matches no branch and leaves the length at 0.
    int length = 0;
    char32_t code = 0;
    if (lead < 0x80) {
      length = 1, code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07;
    }
    // Checked before the loop, which would otherwise read past the end of a sequence that is cut
    // short.
    bool valid = length > 0 && i + static_cast<size_t>(length) <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      const unsigned char next = byte(i + static_cast<size_t>(k));
      valid = (next & 0xC0) == 0x80;
      // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro sign.
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and what lies past the last code point are no characters.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // The table is indexed by length. C0 80 decodes to 0, but two bytes must give at least 0x80,
    // so it is refused.
    if (valid && (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF))
      valid = false;
    if (!valid) {
      codes.push_back(kInvalid);
      // Stops at the first byte that is no continuation, so the bytes E2 82 41 give one U+FFFD and
      // then 'A'.
      ++i;
      // The rest of a broken sequence goes with it.
      while (i < text.size() && (byte(i) & 0xC0) == 0x80) ++i;
      continue;
    }
    codes.push_back(code);
    i += static_cast<size_t>(length);
  }
  return codes;
}

std::optional<Font> Font::Load(const std::string& dir, std::string* error) {
  Font font;
  struct Pending {
    int face;
    char32_t code;
    Bitmap bitmap;
  };
  std::vector<Pending> pending;
  const char* files[kFaceCount] = {kRegular, kBold, kFallback};
  for (int f = 0; f < kFaceCount; ++f) {
    const std::string path = dir + "/" + files[f];
    // stb_truetype keeps a pointer to these bytes in info, so data has to live as long as info is
    // used.
    const auto data = ReadFile(path);
    stbtt_fontinfo info;
    if (!data || data->empty() || stbtt_GetFontOffsetForIndex(data->data(), 0) < 0 ||
        !stbtt_InitFont(&info, data->data(), stbtt_GetFontOffsetForIndex(data->data(), 0))) {
      if (f != kRegularFace) continue;  // the other faces are optional
      *error = path + ": not a readable TrueType font";
      return std::nullopt;
    }
    Face& face = font.faces_[f];
    face.loaded = true;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    // Descent is negative below the baseline, so the difference is the full height, which becomes
    // 48 baked pixels.
    const float scale = kBakePixels / static_cast<float>(ascent - descent);
    face.ascent = static_cast<float>(ascent) * scale;
    face.descent = static_cast<float>(descent) * scale;
    std::vector<std::pair<char32_t, int>> held;  // code point, glyph index
    for (char32_t code = kFirst; code <= kLast; ++code) {
      const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(code));
      // Index 0 means the face lacks the character. Leaving it out of the map is what lets
      // FindGlyph go on to the next face.
      if (index == 0) continue;
      held.push_back({code, index});
      // Entered before the bitmap is made, so a blank glyph still has its advance; its width of 0
      // tells Layout to draw nothing.
      Glyph& glyph = face.glyphs[code];
      int advance = 0, bearing = 0;
      stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
      glyph.advance = static_cast<float>(advance) * scale;
      int w = 0, h = 0, xoff = 0, yoff = 0;
      unsigned char* sdf = stbtt_GetGlyphSDF(&info, scale, index, kPadding, kOnEdge, kDistanceScale,
                                             &w, &h, &xoff, &yoff);
      if (!sdf) continue;  // a blank glyph such as the space
      // The size and offsets include the padding, so the quads cover the soft border of the field
      // too.
      glyph.width = w;
      glyph.height = h;
      glyph.xOffset = static_cast<float>(xoff);
      glyph.yOffset = static_cast<float>(yoff);
      pending.push_back({f, code, {w, h, std::vector<uint8_t>(sdf, sdf + w * h)}});
      stbtt_FreeSDF(sdf, nullptr);
    }
    // Tries each pair of held characters, so the time grows with the square of their number. Pairs
    // without kerning are not stored, and Kerning reads their absence as 0.
    for (const auto& [left, leftIndex] : held)
      for (const auto& [right, rightIndex] : held)
        if (const int kern = stbtt_GetGlyphKernAdvance(&info, leftIndex, rightIndex); kern != 0)
          face.kerning[static_cast<uint64_t>(left) << 32 | right] =
              static_cast<float>(kern) * scale;
  }

  // Shelf packing, tallest first, so rows waste little height.
  std::vector<size_t> order(pending.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts indices, so the bitmaps themselves are not moved.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return pending[a].bitmap.height > pending[b].bitmap.height;
  });
  int x = 0, y = 0, rowHeight = 0;
  for (size_t i : order) {
    Pending& p = pending[i];
    // The next row starts below the tallest glyph of this one. A gap of one texel parts
    // neighbours: after a width of 600, x is 601, so a glyph 500 wide passes 1024 and opens a new
    // row.
    if (x + p.bitmap.width > kAtlasWidth) {
      x = 0;
      y += rowHeight + 1;
      rowHeight = 0;
    }
    Glyph& glyph = font.faces_[p.face].glyphs[p.code];
    glyph.x = x;
    glyph.y = y;
    x += p.bitmap.width + 1;
    rowHeight = std::max(rowHeight, p.bitmap.height);
  }
  font.atlasWidth_ = kAtlasWidth;
  // Keeps one row even when no face gave a bitmap, as Layout divides by the height.
  font.atlasHeight_ = std::max(1, y + rowHeight);
  // 0 is the far outside of a field, so the gaps count as empty.
  font.atlas_.assign(static_cast<size_t>(font.atlasWidth_ * font.atlasHeight_), 0);
  for (const Pending& p : pending) {
    const Glyph& glyph = font.faces_[p.face].glyphs.at(p.code);
    for (int row = 0; row < p.bitmap.height; ++row)
      std::copy_n(p.bitmap.pixels.begin() + row * p.bitmap.width, p.bitmap.width,
                  font.atlas_.begin() + (glyph.y + row) * kAtlasWidth + glyph.x);
  }
  return font;
}

// On null, glyph and fauxBold are left as they were.
const Font::Face* Font::FindGlyph(char32_t code, bool bold, const Glyph** glyph,
                                  bool* fauxBold) const {
  const bool boldFace = bold && faces_[kBoldFace].loaded;
  // When the bold face is loaded, bold text skips the regular face and goes from bold to fallback.
  // A bold character found in the fallback is marked for thickening.
  const FaceIndex order[] = {boldFace ? kBoldFace : kRegularFace, kFallbackFace};
  for (const FaceIndex f : order) {
    const Face& face = faces_[f];
    if (!face.loaded) continue;
    if (auto it = face.glyphs.find(code); it != face.glyphs.end()) {
      *glyph = &it->second;
      *fauxBold = bold && f != kBoldFace;
      return &face;
    }
  }
  return nullptr;
}

// The results point into this font's glyph maps, so they must not outlive the font or a change to
// it.
std::vector<Font::Placed> Font::Place(std::string_view line, bool bold) const {
  std::vector<Placed> placed;
  for (const char32_t code : Decode(line)) {
    const Glyph* glyph = nullptr;
    bool faux = false;
    char32_t shown = code;
    const Face* face = FindGlyph(code, bold, &glyph, &faux);
    if (!face) {
      shown = kMissing;
      face = FindGlyph(kMissing, bold, &glyph, &faux);
    }
    // If no face has '?' either, the character is dropped and takes no width.
    if (face) placed.push_back({face, glyph, shown, faux});
  }
  return placed;
}

float Font::Kerning(const Placed& a, const Placed& b) {
  // Kerning tables belong to a face; there is no value for a pair that crosses two.
  if (a.face != b.face) return 0;
  const auto it = a.face->kerning.find(static_cast<uint64_t>(a.code) << 32 | b.code);
  return it == a.face->kerning.end() ? 0 : it->second;
}

// In baked pixels; callers multiply by their own scale.
float Font::LineWidth(const std::vector<Placed>& placed) const {
  float width = 0;
  for (size_t i = 0; i < placed.size(); ++i) {
    width += placed[i].glyph->advance;
    if (i + 1 < placed.size()) width += Kerning(placed[i], placed[i + 1]);
  }
  return width;
}

std::vector<char32_t> Font::Missing(std::string_view text, bool bold) const {
  std::vector<char32_t> missing;
  for (const char32_t code : Decode(text)) {
    // A line break is never drawn, and lies below the baked range, so it would be reported every
    // time.
    if (code == '\n') continue;
    const Glyph* glyph = nullptr;
    bool faux = false;
    // The replacement character is reported even when a face holds it, since Decode uses it to
    // mark broken bytes.
    if (code == kInvalid || !FindGlyph(code, bold, &glyph, &faux)) missing.push_back(code);
  }
  return missing;
}

std::vector<std::string_view> Font::Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  // The <= gives empty text one empty line, and "a\n" a second, empty one, so a closing line break
  // adds to the height.
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

Vec2 Font::Measure(std::string_view text, bool bold, float lineHeight) const {
  const Face& main = faces_[kRegularFace];
  if (!main.loaded || lineHeight <= 0) return {};
  // The regular face sets the scale for glyphs of all faces, so they share one baseline. A line
  // height of 24 gives k = 24 / 48 = 0.5.
  const float k = lineHeight / (main.ascent - main.descent);
  const std::vector<std::string_view> lines = Lines(text);
  float width = 0;
  for (const std::string_view line : lines)
    width = std::max(width, LineWidth(Place(line, bold)) * k);
  return {width, lineHeight * static_cast<float>(lines.size())};
}

std::vector<GlyphQuad> Font::Layout(std::string_view text, bool bold, float lineHeight, Rect box,
                                    TextAnchor anchor) const {
  std::vector<GlyphQuad> quads;
  const Face& main = faces_[kRegularFace];
  if (!main.loaded || lineHeight <= 0) return quads;
  const float k = lineHeight / (main.ascent - main.descent);
  const std::vector<std::string_view> lines = Lines(text);
  const Vec2 fraction = Platform::AnchorFraction(anchor);
  const float total = lineHeight * static_cast<float>(lines.size());
  // The top edge of the block, with y up. Two lines of 20 in a box from 0 to 100 at fraction 0.5
  // give (100 - 40) * 0.5 + 40 = 70.
  const float top = box.y + (box.height - total) * fraction.y + total;
  const float w = static_cast<float>(atlasWidth_), h = static_cast<float>(atlasHeight_);
  for (size_t l = 0; l < lines.size(); ++l) {
    const std::vector<Placed> placed = Place(lines[l], bold);
    // Worked out for each line, so lines of different widths are aligned one by one.
    float pen = box.x + (box.width - LineWidth(placed) * k) * fraction.x;
    const float baseline = top - static_cast<float>(l) * lineHeight - main.ascent * k;
    for (size_t i = 0; i < placed.size(); ++i) {
      const Glyph& g = *placed[i].glyph;
      if (g.width > 0) {
        GlyphQuad q;
        // yOffset runs down from the baseline to the glyph's top. With yOffset -30, height 35 and
        // k 0.5, the quad goes from 2.5 below the baseline to 15 above it.
        q.min = {pen + g.xOffset * k, baseline - (g.yOffset + static_cast<float>(g.height)) * k};
        q.max = {q.min.x + static_cast<float>(g.width) * k,
                 q.min.y + static_cast<float>(g.height) * k};
        // The atlas stores its top row first while the quad has y up, so the quad's bottom takes
        // the larger v.
        q.uvMin = {static_cast<float>(g.x) / w, static_cast<float>(g.y + g.height) / h};
        q.uvMax = {static_cast<float>(g.x + g.width) / w, static_cast<float>(g.y) / h};
        q.fauxBold = placed[i].fauxBold;
        quads.push_back(q);
      }
      pen += g.advance * k;
      // Must add up as LineWidth does, or centred and right-aligned lines would drift from their
      // place.
      if (i + 1 < placed.size()) pen += Kerning(placed[i], placed[i + 1]) * k;
    }
  }
  return quads;
}

}  // namespace Quillfen::Gfx
