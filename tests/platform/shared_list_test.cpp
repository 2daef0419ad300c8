#include "platform/signal/shared_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform {
namespace {

// An item that shares one count with every other item of its test, so that a test sees each
// made and destroyed exactly once, wherever the list moved or copied it.
struct Item {
  int value = 0;
  std::shared_ptr<int> alive;
};

std::vector<int> Values(const SharedList<Item>& list) {
  std::vector<int> values;
  for (const Item& item : list) values.push_back(item.value);
  return values;
}

// A change to a list another holder has (a raise under way) leaves that holder's items as
// they were, however the list grows or shrinks, and frees nothing twice.
TEST(SharedListTest, AChangeLeavesTheItemsOtherHoldersHave) {
  struct Case {
    std::string name;
    std::function<void(SharedList<Item>&)> change;
    std::vector<int> after;
  };
  const std::vector<Case> cases = {
      {"add past the room",
       [](SharedList<Item>& l) {
         l.Add({5, nullptr});
       },
       {1, 2, 3, 4, 5}},
      {"erase the first", [](SharedList<Item>& l) { l.Erase(0); }, {2, 3, 4}},
      {"erase the last", [](SharedList<Item>& l) { l.Erase(3); }, {1, 2, 3}},
      {"erase if even",
       [](SharedList<Item>& l) { l.EraseIf([](const Item& i) { return i.value % 2 == 0; }); },
       {1, 3}},
      {"erase if none",
       [](SharedList<Item>& l) { l.EraseIf([](const Item&) { return false; }); },
       {1, 2, 3, 4}},
      {"clear", [](SharedList<Item>& l) { l.Clear(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto alive = std::make_shared<int>(0);
    {
      SharedList<Item> list;
      for (int v = 1; v <= 4; ++v) list.Add({v, alive});
      {
        const SharedList<Item> held = list;
        c.change(list);
        EXPECT_EQ(Values(held), (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(Values(list), c.after);
      }
      // Alone again, the list changes in place and keeps its order.
      list.Add({9, alive});
      std::vector<int> expected = c.after;
      expected.push_back(9);
      EXPECT_EQ(Values(list), expected);
      EXPECT_EQ(alive.use_count(), 1 + std::count_if(list.begin(), list.end(), [&](const Item& i) {
                                     return i.alive == alive;
                                   }));
    }
    EXPECT_EQ(alive.use_count(), 1) << "an item outlived every list that had it";
  }
}

TEST(SharedListTest, AnEmptyListHoldsNothing) {
  SharedList<Item> list;
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(list.begin(), list.end());
  list.EraseIf([](const Item&) { return true; });
  const SharedList<Item> copy = list;
  EXPECT_EQ(copy.begin(), nullptr);
  // Many items, added one by one while a copy of each earlier state is held.
  std::vector<SharedList<Item>> states;
  for (int v = 0; v < 40; ++v) {
    states.push_back(list);
    list.Add({v, nullptr});
  }
  for (size_t i = 0; i < states.size(); ++i) EXPECT_EQ(states[i].size(), i);
  EXPECT_EQ(list.size(), 40u);
  EXPECT_EQ(list[39].value, 39);
}

}  // namespace
}  // namespace Platform
