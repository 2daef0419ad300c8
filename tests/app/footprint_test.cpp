/*
 * Compares the footprint a cache returns with one computed afresh, after each of a series of
 * changes to a box, its object and its parent. One cache and one small world serve the whole
 * series, so every change meets an entry stored before it.
 */
#include "app/bot/footprint.h"

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/scene/world.h"

using namespace Platform;
using Quillfen::App::Footprint;
using Quillfen::App::FootprintCache;
using Quillfen::App::FootprintOf;

namespace {

// The comparison is exact, since a cached footprint should be the very result of the same
// computation. The size is asserted first so that the loop cannot index past the shorter outline.
void ExpectSame(const Footprint& cached, const Footprint& fresh) {
  ASSERT_EQ(cached.outline.size(), fresh.outline.size());
  for (size_t i = 0; i < fresh.outline.size(); ++i) EXPECT_EQ(cached.outline[i], fresh.outline[i]);
  EXPECT_EQ(cached.bottom, fresh.bottom);
  EXPECT_EQ(cached.top, fresh.top);
}

}  // namespace

// The bot keeps the footprints of what stands still; whatever moves the box, the object
// or an ancestor, or changes its shape, must show in the next look.
TEST(FootprintCacheTest, FollowsEveryChangeOfTheBoxItsObjectAndItsAncestors) {
  // Declared before the world, which is given its address, so that it is destroyed after it.
  Log log;
  World world(WorldContext{&log});
  world.CreateScene("Test");
  world.AddSubsystem<Physics>(world);
  GameObject& chain = world.CreateObject("Chain");
  GameObject& domino = world.CreateObject("Domino", &chain);
  BoxCollider& box = domino.AddComponent<BoxCollider>();
  box.SetSize({0.5f, 1, 0.2f});

  FootprintCache cache;
  // The changes add up: the object is already moved and turned when its ancestor moves. Lambdas
  // without captures convert to the plain function pointer.
  const struct {
    const char* change;
    void (*apply)(GameObject& chain, GameObject& domino, BoxCollider& box);
  } changes[] = {
      {"the object moves",
       [](GameObject&, GameObject& d, BoxCollider&) {
         d.transform().SetPosition({1, 0, 2});
       }},
      {"the object turns",
       [](GameObject&, GameObject& d, BoxCollider&) {
         d.transform().SetEulerAngles({0, 30, 0});
       }},
      {"an ancestor moves",
       [](GameObject& c, GameObject&, BoxCollider&) {
         c.transform().SetPosition({-3, 0, 0});
       }},
      {"an ancestor turns",
       [](GameObject& c, GameObject&, BoxCollider&) {
         c.transform().SetEulerAngles({0, 0, 70});
       }},
      {"the box grows",
       [](GameObject&, GameObject&, BoxCollider& b) {
         b.SetSize({2, 1, 2});
       }},
      {"the box shifts",
       [](GameObject&, GameObject&, BoxCollider& b) {
         b.SetCenter({0, 0.5f, 1});
       }},
  };
  // Fills the cache, so the first change already has an old entry to replace.
  ExpectSame(cache.Of(box), FootprintOf(box));
  for (const auto& c : changes) {
    SCOPED_TRACE(c.change);
    // A copy, so the next look into the cache cannot alter it.
    const Footprint before = cache.Of(box);
    c.apply(chain, domino, box);
    ExpectSame(cache.Of(box), FootprintOf(box));
    // If a change left the outline alike, a stale entry would pass the comparison above; this
    // shows that the change mattered.
    EXPECT_NE(cache.Of(box).outline, before.outline);
  }
}
