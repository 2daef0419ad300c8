#include "platform/signal/signal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "recorder.h"

namespace Platform {
namespace {

using ::testing::ElementsAre;

class SignalTest : public ::testing::Test {
 protected:
  SignalTest() { world.CreateScene("Test"); }
  void TearDown() override { journal.hook = nullptr; }

  Recorder& Make(const std::string& name) {
    return world.CreateObject(name).AddComponent<Recorder>();
  }
  // A run-time listener that writes its name to the journal.
  ListenerId Listen(Signal<int>& signal, const std::string& name) {
    return signal.AddListener(
        [this, name](int value) { journal.lines.push_back(name + " " + std::to_string(value)); });
  }
  std::vector<std::string> Take() {
    std::vector<std::string> lines;
    lines.swap(journal.lines);
    return lines;
  }

  Log log;
  World world{WorldContext{&log}};
  Journal& journal = world.AddSubsystem<Journal>();
  const MethodInfo* ping = TypeOf<Recorder>().FindMethod("Ping");
};

TEST_F(SignalTest, WiredListenersRunFirstAndClearingKeepsThem) {
  Recorder& a = Make("A");
  Recorder& b = Make("B");
  Signal<int> signal;
  Listen(signal, "first");
  signal.AddWired(&a, ping);
  const ListenerId second = Listen(signal, "second");
  signal.AddWired(&b, ping);
  Listen(signal, "third");
  Take();

  signal.Invoke(1);
  EXPECT_THAT(Take(), ElementsAre("Ping A 0", "Ping B 0", "first 1", "second 1", "third 1"));
  signal.RemoveListener(second);
  signal.Invoke(2);
  EXPECT_THAT(Take(), ElementsAre("Ping A 0", "Ping B 0", "first 2", "third 2"));
  signal.RemoveAllListeners();
  signal.Invoke(3);
  EXPECT_THAT(Take(), ElementsAre("Ping A 0", "Ping B 0"));
}

// Listeners change the list while it is raised; the raise goes on over the
// listeners it started with, and the new ones run from the next raise.
TEST_F(SignalTest, ListenersMayChangeTheListWhileItIsRaised) {
  Recorder& wiredTarget = Make("W");
  Signal<int> signal;
  signal.AddWired(&wiredTarget, ping);
  ListenerId self = 0;
  self = signal.AddListener([&](int value) {
    journal.lines.push_back("once " + std::to_string(value));
    signal.RemoveListener(self);
  });
  bool added = false;
  signal.AddListener([&](int value) {
    journal.lines.push_back("adder " + std::to_string(value));
    if (!added) Listen(signal, "added");
    added = true;
  });
  bool addedFromWired = false;
  journal.hook = [&](Recorder&, std::string_view callback) {
    if (callback == "Ping" && !addedFromWired) Listen(signal, "from wired");
    addedFromWired = true;
  };
  Take();

  signal.Invoke(1);
  EXPECT_THAT(Take(), ElementsAre("Ping W 0", "once 1", "adder 1"));
  signal.Invoke(2);
  EXPECT_THAT(Take(), ElementsAre("Ping W 0", "adder 2", "from wired 2", "added 2"));
}

TEST_F(SignalTest, AListenerOfADestroyedComponentIsNotCalled) {
  Recorder& owner = Make("Owner");
  Recorder& doomed = Make("Doomed");
  Signal<int> signal;
  signal.AddListener(&owner, [&](Recorder& r, int) {
    // Destroys the owner of the listener that comes next, in the same raise.
    if (Recorder* other = r.peer.get()) world.DestroyImmediate(other->gameObject());
    journal.lines.push_back("owner");
  });
  signal.AddListener(&doomed, [&](Recorder&, int) { journal.lines.push_back("doomed"); });
  signal.AddWired(&doomed, ping);
  Take();

  signal.Invoke(1);
  EXPECT_THAT(Take(), ElementsAre("Ping Doomed 0", "owner", "doomed"));
  owner.peer = &doomed;
  signal.Invoke(2);
  EXPECT_THAT(Take(),
              ElementsAre("Ping Doomed 0", "OnDisable Doomed 0", "OnDestroy Doomed 0", "owner"));
  signal.Invoke(3);
  EXPECT_THAT(Take(), ElementsAre("owner"));
}

TEST_F(SignalTest, AListenerMayDestroyTheSignalsOwner) {
  Recorder& button = Make("Button");
  Recorder& target = Make("Target");
  button.onPing.AddWired(&target, ping);
  journal.hook = [&](Recorder& r, std::string_view callback) {
    if (callback == "Ping" && &r == &target) world.DestroyImmediate(button.gameObject());
  };
  Take();
  button.onPing.Invoke();
  EXPECT_THAT(Take(), ElementsAre("Ping Target 0", "OnDisable Button 0", "OnDestroy Button 0"));
}

// A raise from inside a listener goes over the lists as they are then; the
// outer raise goes on over the ones it began with.
TEST_F(SignalTest, AListenerMayRaiseTheSignalAgain) {
  Signal<int> signal;
  ListenerId tail = 0;
  signal.AddListener([&](int value) {
    journal.lines.push_back("raiser " + std::to_string(value));
    if (value == 1) {
      Listen(signal, "late");
      signal.Invoke(2);
    } else if (value == 2) {
      signal.RemoveListener(tail);
    }
  });
  tail = Listen(signal, "tail");
  Take();

  signal.Invoke(1);
  EXPECT_THAT(Take(), ElementsAre("raiser 1", "raiser 2", "tail 2", "late 2", "tail 1"));
  signal.Invoke(3);
  EXPECT_THAT(Take(), ElementsAre("raiser 3", "late 3"));
}

// A dead owner's listener is dropped with what it holds, not kept for good.
TEST_F(SignalTest, AListenerOfADestroyedComponentLeavesTheList) {
  Recorder& owner = Make("Owner");
  Recorder& other = Make("Other");
  Signal<int> signal;
  auto held = std::make_shared<int>(0);
  signal.AddListener(&owner, [&, held](Recorder&, int) { journal.lines.push_back("owned"); });
  const ListenerId otherId =
      signal.AddListener(&other, [&](Recorder&, int) { journal.lines.push_back("other"); });
  Listen(signal, "free");
  ASSERT_EQ(held.use_count(), 2);
  world.DestroyImmediate(owner.gameObject());
  EXPECT_EQ(signal.RuntimeListenerCount(), 2u);
  Take();
  signal.Invoke(1);
  EXPECT_THAT(Take(), ElementsAre("other", "free 1"));
  EXPECT_EQ(held.use_count(), 1);
  // The listeners that stay keep their ids.
  signal.RemoveListener(otherId);
  signal.Invoke(2);
  EXPECT_THAT(Take(), ElementsAre("free 2"));
}

// A level's unload takes whole trees of components with the signals they raise and the
// listeners they own: nothing of the tree is called again, whichever side of a signal it was on.
TEST_F(SignalTest, NothingOfADestroyedTreeIsCalledFromEitherSideOfASignal) {
  Recorder& root = Make("Root");
  Recorder& child = world.CreateObject("Child", &root.gameObject()).AddComponent<Recorder>();
  Recorder& survivor = Make("Survivor");
  // The survivor's signal calls into the tree, wired and at run time.
  survivor.onPing.AddWired(&child, ping);
  survivor.onPing.AddListener(&child, [&](Recorder&) { journal.lines.push_back("child heard"); });
  // The tree's own signal calls the survivor, and a connection to it is held outside the tree.
  child.onPing.AddWired(&survivor, ping);
  Connection held = child.onPing.Connect([&] { journal.lines.push_back("connected"); });
  Take();
  survivor.onPing.Invoke();
  child.onPing.Invoke();
  EXPECT_THAT(Take(), ElementsAre("Ping Child 0", "child heard", "Ping Survivor 0", "connected"));

  world.DestroyImmediate(root.gameObject());
  Take();
  survivor.onPing.Invoke();
  EXPECT_THAT(Take(), ElementsAre());
  EXPECT_EQ(survivor.onPing.RuntimeListenerCount(), 0u);
  // The signal it connected to went with the tree; dropping the connection does nothing.
  held.Disconnect();
  EXPECT_THAT(Take(), ElementsAre());
}

TEST_F(SignalTest, AConnectionKeepsItsListenerWhileItLasts) {
  auto signal = std::make_unique<Signal<int>>();
  Connection kept;
  {
    const Connection scoped = signal->Connect([](int) {});
  }
  EXPECT_EQ(signal->RuntimeListenerCount(), 0u);

  Connection self;
  self = signal->Connect([&](int value) {
    journal.lines.push_back("self " + std::to_string(value));
    self.Disconnect();
  });
  kept =
      signal->Connect([&](int value) { journal.lines.push_back("kept " + std::to_string(value)); });
  Connection moved = std::move(kept);
  Take();
  // Disconnected from inside its own raise, a listener still finishes that raise.
  signal->Invoke(1);
  EXPECT_THAT(Take(), ElementsAre("self 1", "kept 1"));
  signal->Invoke(2);
  EXPECT_THAT(Take(), ElementsAre("kept 2"));
  // A connection that outlives its signal does nothing when it goes.
  signal.reset();
  moved.Disconnect();
}

}  // namespace
}  // namespace Platform
