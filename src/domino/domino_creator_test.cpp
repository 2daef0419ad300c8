/*
 * Lays out and turns a field of dominoes. With dominoes already in the list, Start goes straight
 * to FaceNeighbours; otherwise it loads the sprite's picture and hands it to Build, which gathers
 * spaced white pixels, maps each to a ground position and creates a copy of the sample there. Both
 * paths end in FaceNeighbours, because a domino can pick its nearest neighbour only once the whole
 * field stands.
 */
#include "domino/domino_creator_test.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/content/asset_database.h"
#include "platform/content/fields.h"
#include "platform/log/log.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/texture.h"
#include "platform/scene/world.h"

using namespace Platform;

void DominoCreatorTest::Describe(Fields<DominoCreatorTest>& f) {
  f.field("dominoSample", &DominoCreatorTest::dominoSample)
      .field("spriteRenderer", &DominoCreatorTest::spriteRenderer)
      .field("points", &DominoCreatorTest::points)
      .field("dominos", &DominoCreatorTest::dominos);
}

void DominoCreatorTest::Start() {
  if (!dominos.empty()) {
    FaceNeighbours();
    return;
  }
  if (!spriteRenderer || !dominoSample) return;
  const AssetDatabase* assets = world().Get<AssetDatabase>();
  if (!assets) return;
  // The path is checked before it is joined to the content root, so a sprite name that leads
  // outside the content is logged and never opened.
  if (!AssetDatabase::InsideContent(spriteRenderer->sprite)) {
    world().log().Error(fmt::format("{}: the picture \"{}\" is not a path inside the content",
                                    assets->root(), spriteRenderer->sprite));
    return;
  }
  std::string error;
  const auto texture = Texture::LoadPng(assets->root() + "/" + spriteRenderer->sprite + ".png",
                                        &error, kLargestSide);
  if (!texture) {
    world().log().Error(error);
    return;
  }
  Build(*texture);
}

Vec3 DominoCreatorTest::GroundPosition(Vec2 pixel, int width, int height, float pixelsPerUnit,
                                       float scale) {
  // The half size uses integer division, so a width of 5 counts 2 pixels to the middle. At width
  // 1024, 100 pixels per unit and scale 2, halfW is 10.24: pixel 0 lands at x = -10.24 and pixel
  // 512 at 0.
  const float halfW = static_cast<float>(width / 2) / pixelsPerUnit * scale;
  const float halfH = static_cast<float>(height / 2) / pixelsPerUnit * scale;
  return {pixel.x / pixelsPerUnit * scale - halfW, 0, pixel.y / pixelsPerUnit * scale - halfH};
}

void DominoCreatorTest::AddSpacedPixels(const Texture& texture, std::vector<Vec2>* points) {
  for (int x = 0; x < texture.width(); ++x) {
    for (int y = 0; y < texture.height(); ++y) {
      if (!IsWhite(texture.GetPixel(x, y))) continue;
      const Vec2 candidate{static_cast<float>(x), static_cast<float>(y)};
      // The distance must exceed 80: after (0,0), the pixel (0,80) is refused and (0,81) is taken.
      // Points already in the list count too.
      const bool spaced = std::all_of(points->begin(), points->end(),
                                      [&](Vec2 p) { return Distance(p, candidate) > 80.0f; });
      if (spaced) points->push_back(candidate);
    }
  }
}

void DominoCreatorTest::Build(const Texture& texture) {
  AddSpacedPixels(texture, &points);
  const float ppu = spriteRenderer->pixelsPerUnit;
  const float sx = spriteRenderer->transform().localScale().x;
  for (const Vec2 p : points) {
    world().log().Warning(
        fmt::format("White detected : {},{}", static_cast<int>(p.x), static_cast<int>(p.y)));
    const Vec3 position = GroundPosition(p, texture.width(), texture.height(), ppu, sx);
    dominos.push_back(
        &world().Instantiate(*dominoSample, position, Quat::Identity(), &gameObject()));
  }
  FaceNeighbours();
}

void DominoCreatorTest::FaceNeighbours() {
  std::stable_sort(dominos.begin(), dominos.end(), [](const auto& a, const auto& b) {
    return a->transform().position().x < b->transform().position().x;
  });
  // A lone domino has no neighbour to face and keeps its rotation.
  for (const auto& d : dominos) {
    const Vec3 at = d->transform().position();
    GameObject* nearest = nullptr;
    float best = 0;
    for (const auto& other : dominos) {
      if (other == d) continue;
      const float distance = Distance(at, other->transform().position());
      // The strict comparison keeps the first of equally near neighbours, which after the sort is
      // the one further left: with dominoes at x = 0, 3 and 6 in a row, the middle one faces 0.
      if (!nearest || distance < best) {
        nearest = other.get();
        best = distance;
      }
    }
    if (nearest) d->transform().LookAt(nearest->transform().position(), Vec3::Up());
  }
}
