#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "gfx/font.h"
#include "platform/math/rgba.h"
#include "platform/math/vec.h"

namespace Quillfen::Gfx {

// The shapes the flat-shape shader draws; the numbers are the shader's.
enum class Shape {
  Plain = 0,
  Rounded = 1,
  Coin = 2,
  Ring = 3,
  Hand = 4,
  SlotMarker = 5,
  AreaPad = 6,
  Upgrade = 7,
  Trash = 8,
  Blob = 9,
  Glyph = 10,
  Puff = 11,
  Star = 12,
  // The kinds' symbols: bold shapes with a dark rim, so they read on any colour.
  SymbolCircle = 13,
  SymbolTriangle = 14,
  SymbolSquare = 15,
  SymbolStar = 16,
  Disc = 17,     // a round disc filling its quad's shorter side
  Picture = 18,  // a picture file's texture over the quad, tinted
};

// The shape a sprite name stands for; an empty name is a plain rectangle, and any other name
// that is not one of the shapes drawn in code names a picture file (Shape::Picture).
Shape ShapeForSprite(std::string_view sprite);

// How much of a quad shows: method 0 none, 1 horizontal, 2 vertical, 3 radial (clockwise),
// with the origin numbered as the UI's Image numbers it.
struct Fill {
  int method = 0;
  int origin = 0;
  float amount = 1;
};

struct QuadVertex {
  float position[3];
  float local[2];
  float half[2];
  float color[4];
  float params[4];  // shape, corner radius (or glyph boldness), fill method * 4 + origin, fill
};

// Quads for the flat-shape shader, in the order they are to be drawn.
class QuadBatch {
 public:
  void Clear() { vertices_.clear(), pictures_.clear(); }
  bool empty() const { return vertices_.empty(); }
  size_t quadCount() const { return vertices_.size() / 4; }
  const std::vector<QuadVertex>& vertices() const { return vertices_; }
  // The picture of each quad (Pictures' id), 0 for a shape drawn in code.
  const std::vector<uint32_t>& pictures() const { return pictures_; }

  // The quad centre ± axisX ± axisY in the pass's space; `half` is its half size in the
  // shape's own units (in which `radius` is given too).
  void Add(Platform::Vec3 centre, Platform::Vec3 axisX, Platform::Vec3 axisY, Platform::Vec2 half,
           Platform::Rgba color, Shape shape, float radius = 0, Fill fill = {});
  // The same with a picture's texture, by its id.
  void AddPicture(Platform::Vec3 centre, Platform::Vec3 axisX, Platform::Vec3 axisY,
                  Platform::Vec2 half, Platform::Rgba color, uint32_t picture, Fill fill = {});
  // A glyph laid out in the plane through origin spanned by unitX and unitY.
  void AddGlyph(Platform::Vec3 origin, Platform::Vec3 unitX, Platform::Vec3 unitY,
                const GlyphQuad& glyph, Platform::Rgba color, float boldness);
  // Appends the quads [first, first + count) of another batch.
  void Append(const QuadBatch& other, size_t first, size_t count);

 private:
  std::vector<QuadVertex> vertices_;
  std::vector<uint32_t> pictures_;
};

}  // namespace Quillfen::Gfx
