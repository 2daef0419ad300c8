#include "platform/scene/slot_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Platform {
namespace {

TEST(SlotMapTest, AFreedSlotIsReusedAndItsOldHandleReadsEmpty) {
  SlotMap<int> map;
  const Handle first = map.Insert(1);
  const Handle second = map.Insert(2);
  map.Erase(first);
  EXPECT_EQ(map.Find(first), nullptr);
  const Handle reused = map.Insert(3);
  EXPECT_EQ(reused.index, first.index);
  EXPECT_NE(reused.generation, first.generation);
  EXPECT_EQ(map.Find(first), nullptr);
  ASSERT_NE(map.Find(reused), nullptr);
  EXPECT_EQ(*map.Find(reused), 3);
  EXPECT_EQ(*map.Find(second), 2);
  EXPECT_EQ(map.Find(Handle{}), nullptr);
  EXPECT_EQ(map.Find(Handle{7, 1}), nullptr);
}

// With an 8-bit generation a slot runs out after 255 values: it is retired rather than
// wrapped, so neither an empty handle nor any handle it ever gave names a later value.
TEST(SlotMapTest, ASlotWhoseGenerationRunsOutIsRetiredNotWrapped) {
  SlotMap<int, uint8_t> map;
  std::vector<Handle> given;
  for (int i = 0; i < 255; ++i) {
    given.push_back(map.Insert(i));
    ASSERT_EQ(given.back().index, 0u);
    map.Erase(given.back());
  }
  EXPECT_EQ(given.front().generation, 1u);
  EXPECT_EQ(given.back().generation, 255u);
  const Handle next = map.Insert(1000);
  EXPECT_EQ(next.index, 1u);
  EXPECT_EQ(next.generation, 1u);
  for (const Handle& old : given) EXPECT_EQ(map.Find(old), nullptr);
  EXPECT_EQ(map.Find(Handle{0, 0}), nullptr);
  EXPECT_EQ(map.Find(Handle{0, 256}), nullptr);
  EXPECT_EQ(*map.Find(next), 1000);
}

}  // namespace
}  // namespace Platform
