#include "platform/scene/component_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "platform/content/fields.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"

namespace Platform {
namespace {

TEST(ComponentStoreTest, APlaceGivenBackIsTakenAgainOnlyByItsOwnSize) {
  struct Case {
    size_t size;
    bool pooled;
  };
  for (const Case& c :
       {Case{72, true}, Case{80, true}, Case{344, true}, Case{ComponentStore::kLargest, true},
        Case{ComponentStore::kLargest + 8, false}, Case{4096, false}}) {
    SCOPED_TRACE(c.size);
    ComponentStore store;
    uint8_t firstClass = 0, secondClass = 0;
    void* first = store.Take(c.size, ComponentStore::kGrain, &firstClass);
    void* second = store.Take(c.size, ComponentStore::kGrain, &secondClass);
    EXPECT_EQ(firstClass != 0, c.pooled);
    EXPECT_EQ(firstClass, secondClass);
    EXPECT_NE(first, second);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % ComponentStore::kGrain, 0u);
    // The whole of each place is its own (the sanitizer build checks every byte).
    std::memset(first, 0x11, c.size);
    std::memset(second, 0x22, c.size);
    EXPECT_EQ(static_cast<unsigned char*>(first)[c.size - 1], 0x11);

    store.Give(first, firstClass);
    uint8_t otherClass = 0;
    void* other = store.Take(c.size + 8, ComponentStore::kGrain, &otherClass);
    uint8_t againClass = 0;
    void* again = store.Take(c.size, ComponentStore::kGrain, &againClass);
    // What the allocator gives is its own to reuse.
    if (c.pooled) {
      EXPECT_NE(other, first) << "a place went to a component of another size";
      EXPECT_EQ(again, first);
    }
    std::memset(again, 0x33, c.size);
    EXPECT_EQ(static_cast<unsigned char*>(second)[0], 0x22);
    store.Give(again, againClass);
    store.Give(other, otherClass);
    store.Give(second, secondClass);
  }
}

// Counts its destructions, so that a test sees each component go exactly once.
class Counted : public Reflect<Counted> {
 public:
  static constexpr const char* kTypeName = "Counted";
  static void Describe(Fields<Counted>& f) { f.field("weight", &Counted::weight); }
  ~Counted() override {
    if (destroyed) destroyed->push_back(weight);
  }
  std::vector<float>* destroyed = nullptr;
  float weight = 0;
};

// Components made by code, by type (as content makes them) and by copying (as Instantiate
// does) live in the store alike: each is destroyed once with its object, its place goes to
// the next component of its size, and a Ref to it stays empty.
TEST(ComponentStoreTest, ComponentsGoWithTheirObjectAndLeaveTheirPlaceToTheNext) {
  Log log;
  World world{WorldContext{&log}};
  world.CreateScene("Test");
  std::vector<float> destroyed;
  GameObject& root = world.CreateObject("Root");
  auto& byCode = root.AddComponent<Counted>();
  byCode.weight = 1;
  GameObject& child = world.CreateObject("Child", &root);
  auto& byType = static_cast<Counted&>(child.AddComponent(TypeOf<Counted>()));
  byType.weight = 2;
  GameObject& copy = world.Instantiate(root);
  std::vector<Counted*> all = {&byCode, &byType};
  for (Counted* c : copy.GetComponentsInChildren<Counted>()) all.push_back(c);
  ASSERT_EQ(all.size(), 4u);
  std::set<const void*> places;
  std::vector<Ref<Counted>> refs;
  for (Counted* c : all) {
    c->destroyed = &destroyed;
    places.insert(c);
    refs.emplace_back(c);
  }
  EXPECT_EQ(places.size(), 4u);
  EXPECT_EQ(all[2]->weight, 1);
  EXPECT_EQ(all[3]->weight, 2);

  world.DestroyImmediate(copy);
  EXPECT_EQ(destroyed, (std::vector<float>{1, 2})) << "each once, the parent's first";
  world.DestroyImmediate(root);
  EXPECT_EQ(destroyed, (std::vector<float>{1, 2, 1, 2}));
  for (const Ref<Counted>& ref : refs) EXPECT_FALSE(ref);

  auto& next = world.CreateObject("Next").AddComponent<Counted>();
  EXPECT_TRUE(places.count(&next)) << "the place of a destroyed component is not reused";
  for (const Ref<Counted>& ref : refs) EXPECT_FALSE(ref);
  EXPECT_EQ(Ref<Counted>(&next).get(), &next);
  EXPECT_EQ(destroyed.size(), 4u);
}

}  // namespace
}  // namespace Platform
