#pragma once

#include <vector>

#include "platform/content/reflect.h"
#include "platform/math/vec.h"
#include "platform/scene/game_object.h"

namespace Platform {
class SpriteRenderer;
class Texture;
}  // namespace Platform

// A layout tool: it turns a picture's well-spaced white pixels into a field of dominoes, each
// facing its nearest neighbour. The content script lays the dominoes out when it writes the
// level (decoding the picture and scanning it costs a frame 10-20 ms), so at start they only turn
// to face each other; a field that comes without its dominoes is laid out at start.
class DominoCreatorTest : public Platform::Reflect<DominoCreatorTest> {
 public:
  static constexpr const char* kTypeName = "DominoCreatorTest";
  static void Describe(Platform::Fields<DominoCreatorTest>& f);

  Platform::Ref<Platform::GameObject> dominoSample;
  Platform::Ref<Platform::SpriteRenderer> spriteRenderer;
  std::vector<Platform::Vec2> points;
  std::vector<Platform::Ref<Platform::GameObject>> dominos;

  // The layout compares each white pixel with the dominoes placed so far: a larger picture
  // would hold the level's start for minutes.
  static constexpr int kLargestSide = 1024;

  void Start() override;
  // The whole layout from a picture; Start reads the sprite's picture file.
  void Build(const Platform::Texture& texture);
  // Adds to `points` each white pixel more than a domino's spacing from every point before it,
  // column by column from the left, each column from the bottom.
  static void AddSpacedPixels(const Platform::Texture& texture,
                              std::vector<Platform::Vec2>* points);
  // Where the domino of a pixel stands, from the tool's object, on a picture of `width` by
  // `height` pixels drawn at `pixelsPerUnit` and scaled by `scale`: the picture's middle is
  // the origin.
  static Platform::Vec3 GroundPosition(Platform::Vec2 pixel, int width, int height,
                                       float pixelsPerUnit, float scale);

 private:
  // Orders the dominoes from left to right and turns each to face its nearest neighbour.
  void FaceNeighbours();
};
