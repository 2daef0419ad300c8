#include "platform/signal/signal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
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

}  // namespace
}  // namespace Platform
