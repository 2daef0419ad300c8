#include "platform/physics/resting_grid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace Platform {
namespace {

bool Overlap(const RestingBox& box, Vec3 min, Vec3 max) {
  return box.min.x <= max.x && box.max.x >= min.x && box.min.y <= max.y && box.max.y >= min.y &&
         box.min.z <= max.z && box.max.z >= min.z;
}

std::vector<RestingBox*> Sorted(std::vector<RestingBox*> boxes) {
  std::sort(boxes.begin(), boxes.end());
  return boxes;
}

// Boxes of every size the game has (a domino, a slot, a long ground, a wall
// across many columns), far from the origin, on both sides of it, and beyond
// what a column's key holds: every query finds exactly the boxes a look at
// each of them would, before and after half of them are taken out and some
// put back elsewhere.
TEST(RestingGridTest, AQueryFindsExactlyTheBoxesThatOverlapIt) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> place(-3000, 3000);
  std::uniform_real_distribution<float> size(0.05f, 1.5f);
  std::vector<std::unique_ptr<RestingBox>> boxes;
  auto add = [&](Vec3 min, Vec3 max) {
    boxes.push_back(std::make_unique<RestingBox>());
    boxes.back()->min = min;
    boxes.back()->max = max;
  };
  for (int i = 0; i < 3000; ++i) {
    const Vec3 at{place(random), place(random) * 0.01f, place(random)};
    add(at, at + Vec3{size(random), size(random), size(random)});
  }
  add({-5000, -1, -2}, {5000, 0, 2});             // a ground along a row
  add({10, 0, -40}, {10.5f, 3, 40});              // a wall across many columns
  add({1e9f, 0, 1e9f}, {1e9f + 1, 1, 1e9f + 1});  // past what a key can hold
  const float nan = std::numeric_limits<float>::quiet_NaN();
  add({nan, 0, 0}, {nan, 1, 1});  // nowhere: never met, never in the way

  RestingGrid grid;
  for (const auto& box : boxes) grid.Insert(*box);
  std::vector<RestingBox*> found;
  auto check = [&](int queries) {
    for (int q = 0; q < queries; ++q) {
      const Vec3 at{place(random), place(random) * 0.01f, place(random)};
      const float reach = q % 10 == 0 ? 200.0f : size(random) * 3;
      const Vec3 min = at - Vec3{reach, reach, reach};
      const Vec3 max = at + Vec3{reach, reach, reach};
      std::vector<RestingBox*> expected;
      for (const auto& box : boxes)
        if (box->slot >= 0 && Overlap(*box, min, max)) expected.push_back(box.get());
      grid.Query(min, max, found);
      ASSERT_EQ(Sorted(found), Sorted(expected)) << "query " << q;
    }
  };
  check(400);
  const RestingBox& far = *boxes[3002];
  grid.Query({1e9f, 0, 1e9f}, {1e9f + 2, 2, 1e9f + 2}, found);
  EXPECT_THAT(found, testing::ElementsAre(&far));

  for (size_t i = 0; i < boxes.size(); i += 2) grid.Remove(*boxes[i]);
  for (size_t i = 0; i < boxes.size(); i += 8) {
    boxes[i]->min = boxes[i]->min + Vec3{1, 0, -1};
    boxes[i]->max = boxes[i]->max + Vec3{1, 0, -1};
    grid.Insert(*boxes[i]);
  }
  check(400);
  EXPECT_FALSE(grid.empty());
  for (const auto& box : boxes)
    if (box->slot >= 0) grid.Remove(*box);
  EXPECT_TRUE(grid.empty());
  grid.Query({-1e4f, -1e4f, -1e4f}, {1e4f, 1e4f, 1e4f}, found);
  EXPECT_THAT(found, testing::IsEmpty());
}

// Two resting things meet only through a trigger of one of them, so the grid
// says whether a box's layers could meet anything it holds.
TEST(RestingGridTest, TellsWhetherABoxsLayersCouldMeetWhatItHolds) {
  RestingBox trigger;  // on layer 1, its trigger meets layer 2 only
  trigger.layers = 1u << 1;
  trigger.triggersMeet = 1u << 2;
  RestingBox onTwo;
  onTwo.layers = 1u << 2;
  RestingBox onThree;
  onThree.layers = 1u << 3;
  RestingBox meetsOne;  // a trigger of its own that meets layer 1
  meetsOne.layers = 1u << 5;
  meetsOne.triggersMeet = 1u << 1;

  RestingGrid grid;
  EXPECT_FALSE(grid.MayMeet(onTwo));
  grid.Insert(trigger);
  EXPECT_TRUE(grid.MayMeet(onTwo));
  EXPECT_FALSE(grid.MayMeet(onThree));
  EXPECT_TRUE(grid.MayMeet(meetsOne));
  grid.Insert(onThree);
  grid.Remove(trigger);
  EXPECT_FALSE(grid.MayMeet(onTwo));
  EXPECT_FALSE(grid.MayMeet(meetsOne));
}

}  // namespace
}  // namespace Platform
