/*
 * Pins down when the world calls component and subsystem hooks, and how destruction, pausing,
 * handles, searches and copies follow changes to the object tree. Most tests build objects with
 * Make, which puts a Recorder on each, advance time with Frame and compare the lines gathered in
 * the shared journal; a Recorder's line holds the callback, the object's name and the frame count.
 * Creation already leaves lines, so tests clear the journal before the stretch they check, or
 * filter it with Only. To act from inside a callback, a test sets journal.hook.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "recorder.h"

namespace Platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SceneTest : public ::testing::Test {
 protected:
  // Runs after the members below are built, so the journal is already in place when the scene is
  // made. Being the first scene, "Test" also comes first in load order, which the search test
  // relies on.
  SceneTest() { world.CreateScene("Test"); }
  // Hooks capture the test's locals, which are gone before the world tears down.
  void TearDown() override { journal.hook = nullptr; }

  // On an active object, Awake and OnEnable have run and left their lines by the time this
  // returns. The object belongs to the world, so the reference is good until that object is
  // destroyed.
  Recorder& Make(const std::string& name, GameObject* parent = nullptr) {
    return world.CreateObject(name, parent).AddComponent<Recorder>();
  }
  // One fixed step per frame.
  void Frame() { world.Tick(0.02f); }

  // Declaration order matters here: the world is given the log's address, so the log must be built
  // before it and outlive it, and journal is initialized by a call on world.
  Log log;
  World world{WorldContext{&log}};
  Journal& journal = world.AddSubsystem<Journal>();
};

// Keeps the order of the search result, so comparing with ElementsAre checks the order as well as
// the content.
std::vector<std::string> Names(const std::vector<Recorder*>& found) {
  std::vector<std::string> names;
  for (const Recorder* r : found) names.push_back(r->gameObject().name());
  return names;
}

// A search that finds nothing turns into a readable mismatch instead of a null dereference.
std::string NameOf(const Recorder* r) { return r ? r->gameObject().name() : "(none)"; }

// Compares squared lengths, so 1e-8 allows a distance of just under 1e-4.
bool Near(Vec3 a, Vec3 b) { return SqrMagnitude(a - b) < 1e-8f; }

// ---------------------------------------------------------------- frame order

TEST_F(SceneTest, CreationAndEnableRunAtOnceThenStartBeforeTheFirstStepAndFrame) {
  Make("A");
  Make("B");
  // No frame has run, hence the 0. A is awake and enabled before B exists, so these two callbacks
  // come in pairs per object.
  EXPECT_THAT(journal.lines, ElementsAre("Awake A 0", "OnEnable A 0", "Awake B 0", "OnEnable B 0"));
  journal.lines.clear();
  Frame();
  // From here the order goes by phase and not by object: a phase reaches both objects before the
  // next phase begins. The count is already 1 when Start runs, so it rises before the start batch.
  EXPECT_THAT(journal.lines,
              ElementsAre("Start A 1", "Start B 1", "FixedUpdate A 1", "FixedUpdate B 1",
                          "Update A 1", "Update B 1", "LateUpdate A 1", "LateUpdate B 1"));
  journal.lines.clear();
  world.Tick(0.01f);  // no fixed step falls into this frame
  EXPECT_THAT(journal.lines,
              ElementsAre("Update A 2", "Update B 2", "LateUpdate A 2", "LateUpdate B 2"));
}

// Notes each hook with its name in the journal.
class Probe : public Subsystem {
 public:
  Probe(Journal& journal, std::string name, SubsystemOrder order)
      : journal_(journal), name_(std::move(name)), order_(order) {}
  // Handed in from outside, so one class can fill any slot and the tests can add probes out of
  // order.
  SubsystemOrder order() const override { return order_; }
  void FixedStep(float /*dt*/) override { Note("FixedStep"); }
  void AfterInput() override { Note("AfterInput"); }
  void Animate(float /*dt*/) override { Note("Animate"); }
  void EndOfFrame() override { Note("EndOfFrame"); }

 private:
  // Writes the hook and the probe's name but no frame count, for example "FixedStep ui".
  void Note(const char* hook) { journal_.lines.push_back(std::string(hook) + " " + name_); }
  Journal& journal_;
  std::string name_;
  SubsystemOrder order_;
};

// The probes are added in an order that differs from the one they run in, so sorting by insertion
// alone would fail. Between the two Game probes the slots are equal, and there the order added
// decides.
TEST_F(SceneTest, SubsystemsRunInTheirDeclaredOrderThenInTheOrderAdded) {
  world.AddSubsystem<Probe>(journal, "animators", SubsystemOrder::Animators);
  world.AddSubsystem<Probe>(journal, "game 1", SubsystemOrder::Game);
  world.AddSubsystem<Probe>(journal, "tweens", SubsystemOrder::Tweens);
  world.AddSubsystem<Probe>(journal, "game 2", SubsystemOrder::Game);
  world.AddSubsystem<Probe>(journal, "ui", SubsystemOrder::Ui);
  Frame();
  std::vector<std::string> expected;
  // The hook is the outer loop: all five probes finish one hook before the next hook begins, 4 x 5
  // = 20 lines. No Recorder exists in this test, so the whole journal can be compared.
  for (const char* hook : {"FixedStep", "AfterInput", "Animate", "EndOfFrame"})
    for (const char* name : {"ui", "tweens", "animators", "game 1", "game 2"})
      expected.push_back(std::string(hook) + " " + name);
  EXPECT_EQ(journal.lines, expected);
}

// Get keeps its answers; one that a later subsystem changes must not stay.
TEST_F(SceneTest, GetFindsTheFirstSubsystemOfATypeAsSubsystemsAreAdded) {
  struct Other : Subsystem {};
  // Asking before any probe exists matters: if the null answer were kept, the next lookup would
  // miss the probe added in between.
  EXPECT_EQ(world.Get<Probe>(), nullptr);
  Probe& game = world.AddSubsystem<Probe>(journal, "game", SubsystemOrder::Game);
  EXPECT_EQ(world.Get<Probe>(), &game);
  EXPECT_EQ(world.Get<Other>(), nullptr);
  Probe& ui = world.AddSubsystem<Probe>(journal, "ui", SubsystemOrder::Ui);
  Other& other = world.AddSubsystem<Other>();
  // Added later than game, yet its slot runs earlier, so the answer given before must change from
  // game to ui.
  EXPECT_EQ(world.Get<Probe>(), &ui);
  EXPECT_EQ(world.Get<Other>(), &other);
  // The base class matches any subsystem, so this returns the one that runs first of them all.
  EXPECT_EQ(world.Get<Subsystem>(), &ui);
}

TEST_F(SceneTest, DestroyWaitsForTheEndOfTheFrame) {
  Recorder& a = Make("A");
  GameObject& child = Make("A1", &a.gameObject()).gameObject();
  Make("B");
  // Refs are needed here because plain references could not be asked whether their objects still
  // exist.
  Ref<GameObject> refA(&a.gameObject());
  Ref<GameObject> refChild(&child);
  Frame();
  journal.lines.clear();
  bool aliveInLateUpdate = false;
  // A is destroyed in the middle of its own Update. B stands last in the hierarchy order, so its
  // LateUpdate is the last of the frame and sees whether A and its child lasted that long.
  journal.hook = [&](Recorder& r, std::string_view callback) {
    if (callback == "Update" && r.gameObject().name() == "A") world.Destroy(r.gameObject());
    if (callback == "LateUpdate" && r.gameObject().name() == "B")
      aliveInLateUpdate = refA && refChild;
  };
  Frame();
  EXPECT_TRUE(aliveInLateUpdate);
  EXPECT_FALSE(refA);
  EXPECT_FALSE(refChild);
  // The child goes with its parent although Destroy was called for the parent alone. The whole
  // tree is disabled, parent first, before the first OnDestroy runs.
  EXPECT_THAT(journal.Only({"LateUpdate", "OnDisable", "OnDestroy"}),
              ElementsAre("LateUpdate A 2", "LateUpdate A1 2", "LateUpdate B 2", "OnDisable A 2",
                          "OnDisable A1 2", "OnDestroy A 2", "OnDestroy A1 2"));
  journal.lines.clear();
  Frame();
  EXPECT_THAT(journal.lines, ElementsAre("FixedUpdate B 3", "Update B 3", "LateUpdate B 3"));
}

TEST_F(SceneTest, DestroyImmediateTakesEffectAtOnce) {
  Recorder& a = Make("A");
  Ref<Recorder> ref(&a);
  Frame();
  journal.lines.clear();
  world.DestroyImmediate(a.gameObject());
  EXPECT_FALSE(ref);
  EXPECT_THAT(journal.lines, ElementsAre("OnDisable A 1", "OnDestroy A 1"));
  Frame();
  // The journal was not cleared after the destruction, so the same two lines mean that the frame
  // added none.
  EXPECT_THAT(journal.lines, ElementsAre("OnDisable A 1", "OnDestroy A 1"));
}

// A pool that throws away what gets switched off, say.
TEST_F(SceneTest, AnObjectMayDestroyItselfWhileItIsSwitchedOff) {
  GameObject& parent = Make("P").gameObject();
  Make("C", &parent);
  Frame();
  journal.lines.clear();
  // Destroys the tree while SetActive(false) is still walking it: P has had its OnDisable, C has
  // not.
  journal.hook = [&](Recorder& r, std::string_view callback) {
    if (callback == "OnDisable" && r.gameObject().name() == "P") world.DestroyImmediate(parent);
  };
  parent.SetActive(false);
  // Switching off and destroying would each call OnDisable, yet P and C get it once. C's still
  // comes before the first OnDestroy, as in an ordinary destruction.
  EXPECT_THAT(journal.lines,
              ElementsAre("OnDisable P 1", "OnDisable C 1", "OnDestroy P 1", "OnDestroy C 1"));
  journal.lines.clear();
  Frame();
  EXPECT_THAT(journal.lines, IsEmpty());
}

TEST_F(SceneTest, AnObjectCreatedDuringUpdateStartsNextFrame) {
  Make("A");
  journal.hook = [&](Recorder& r, std::string_view callback) {
    // The frame check keeps this to a single C; without it the second frame would create another.
    // Creating C calls the hook again from within, for C's own callbacks, which the name check
    // lets pass.
    if (callback == "Update" && r.gameObject().name() == "A" && world.time().frameCount == 1)
      Make("C");
  };
  Frame();
  Frame();
  // C is created in the Update phase of frame 1 but does not join that frame's LateUpdate. Its
  // Start and its first frame callbacks all carry a 2.
  EXPECT_THAT(journal.Only({"Awake C", "OnEnable C", "Start C", "FixedUpdate C", "Update C",
                            "LateUpdate C"}),
              ElementsAre("Awake C 1", "OnEnable C 1", "Start C 2", "FixedUpdate C 2", "Update C 2",
                          "LateUpdate C 2"));
}

// No callbacks at all.
class Plain : public Reflect<Plain> {
 public:
  static constexpr const char* kTypeName = "SceneTestPlain";
  static void Describe(Fields<Plain>&) {}
};

// No start callback of its own, only a late one.
class LateOnly : public Reflect<LateOnly> {
 public:
  static constexpr const char* kTypeName = "SceneTestLateOnly";
  static void Describe(Fields<LateOnly>&) {}
  // Counts calls instead of writing to the journal, so the test can tell "not yet called" from
  // "called once".
  void LateUpdate() override { ++lateCalls; }
  int lateCalls = 0;
};

// Without a start callback of its own a part still waits for the start batch before its frame
// callbacks run; with no callbacks at all it counts as started at once.
TEST_F(SceneTest, APartWithoutAStartCallbackWaitsForTheStartBatchOnlyIfCalledPerFrame) {
  // Besides holding the result, late tells the hook that the objects have been made, so that A's
  // second Update makes no more.
  LateOnly* late = nullptr;
  Plain* none = nullptr;
  Make("A");
  journal.hook = [&](Recorder& r, std::string_view callback) {
    if (callback != "Update" || r.gameObject().name() != "A" || late) return;
    GameObject& made = world.CreateObject("Made");
    late = &made.AddComponent<LateOnly>();
    none = &made.AddComponent<Plain>();
  };
  Frame();
  ASSERT_TRUE(late);
  // The object was made during Update, with that frame's LateUpdate still to come. The late
  // callback must be held back until the start batch of frame 2 has passed.
  EXPECT_EQ(late->lateCalls, 0);
  EXPECT_FALSE(late->started());
  EXPECT_TRUE(none->started());
  Frame();
  EXPECT_EQ(late->lateCalls, 1);
  EXPECT_TRUE(late->started());
}

TEST_F(SceneTest, ADisabledComponentGetsNoCallbacksAndStartsOnlyOnce) {
  Recorder& a = Make("A");
  Recorder& b = Make("B");
  // Make has already enabled B, so this leaves an OnDisable line with frame 0.
  b.SetEnabled(false);  // before its first frame: no Start yet
  Frame();
  a.SetEnabled(false);
  Frame();
  a.SetEnabled(true);
  b.SetEnabled(true);
  Frame();
  // A starts in frame 1 and gets no second Start when enabled again after frame 2. B was off in
  // both earlier frames, so its one Start falls in frame 3. Nothing at all is called in frame 2
  // itself, when both are off.
  EXPECT_THAT(journal.Only({"Awake", "OnEnable", "OnDisable", "Start", "Update A", "Update B"}),
              ElementsAre("Awake A 0", "OnEnable A 0", "Awake B 0", "OnEnable B 0", "OnDisable B 0",
                          "Start A 1", "Update A 1", "OnDisable A 1", "OnEnable A 2",
                          "OnEnable B 2", "Start B 3", "Update A 3", "Update B 3"));
}

TEST_F(SceneTest, APausedUpdateResumesInItsPlaceFromTheNextFramePhase) {
  Recorder& a = Make("A");
  Recorder& b = Make("B");
  Make("C");
  Frame();
  b.PauseUpdates(true);
  a.PauseUpdates(true);
  journal.lines.clear();
  Frame();
  // Only matches the beginning of a line: "Update" picks "Update C 2" but not "LateUpdate C 2" or
  // "FixedUpdate C 2".
  EXPECT_THAT(journal.Only({"Update"}), ElementsAre("Update C 2"));
  // Resumed from inside a fixed step: the same frame's Update calls it, in its place.
  journal.hook = [&](Recorder& r, std::string_view callback) {
    if (r.gameObject().name() == "C" && callback == "FixedUpdate") b.PauseUpdates(false);
  };
  journal.lines.clear();
  Frame();
  // B returns ahead of C, so pausing had kept its place. A is still paused.
  EXPECT_THAT(journal.Only({"Update"}), ElementsAre("Update B 3", "Update C 3"));
  // Enabling again resumes it, at the end as any enabled component.
  journal.hook = nullptr;
  // Switching off and on also lifts the pause, with no call to PauseUpdates(false). In exchange A
  // loses its place at the front and goes behind C.
  a.SetEnabled(false);
  a.SetEnabled(true);
  journal.lines.clear();
  Frame();
  EXPECT_THAT(journal.Only({"Update"}), ElementsAre("Update B 4", "Update C 4", "Update A 4"));
}

// Only an Update, paused from its OnEnable until the test resumes it, as a trigger waits for
// the player; `nested` is enabled from inside its OnEnable and so stands behind it.
class Waiter : public Reflect<Waiter> {
 public:
  static constexpr const char* kTypeName = "SceneTestWaiter";
  static void Describe(Fields<Waiter>&) {}
  // The order of the two steps matters: nested is enabled while this part's own enabling is still
  // under way and before it pauses, which is the case where another part already stands behind it.
  // Without nested it just pauses itself.
  void OnEnable() override {
    if (nested) nested->SetEnabled(true);
    PauseUpdates(true);
  }
  void Update() override {
    // Uses the form of a Recorder's line, so Only and the expected lists treat both alike. The
    // journal is found through the world and used without a null check, which holds because the
    // fixture adds one for each test.
    world().Get<Journal>()->lines.push_back("Update " + gameObject().name() + " " +
                                            std::to_string(world().time().frameCount));
  }
  Component* nested = nullptr;
};

// A part that pauses itself as it is enabled is not walked past by the frames it waits
// through, and resumed it is updated in its place from the same frame's Update phase, as any
// paused part: whether it was the last enabled or another one was enabled behind it.
TEST_F(SceneTest, APartPausedAsItIsEnabledIsUpdatedInItsPlaceOnceResumed) {
  Make("A");
  // OnEnable runs inside AddComponent, so this part is paused before the reference comes back.
  Waiter& plain = world.CreateObject("W").AddComponent<Waiter>();
  Recorder& behind = Make("B");
  // B has to be off first, or enabling it from V's OnEnable would change nothing.
  behind.SetEnabled(false);
  Waiter& front = world.CreateObject("V").AddComponent<Waiter>();
  // AddComponent has already run OnEnable once, with nested unset. Switching off, setting nested
  // and switching on again runs it a second time with B to enable.
  front.SetEnabled(false);
  front.nested = &behind;
  front.SetEnabled(true);
  Make("C");
  Frame();
  Frame();
  EXPECT_THAT(journal.Only({"Update"}), ElementsAre("Update A 1", "Update B 1", "Update C 1",
                                                    "Update A 2", "Update B 2", "Update C 2"));
  // Two start batches have passed without it: a paused part with an Update has not started, just
  // as it has not been updated.
  EXPECT_FALSE(plain.started());
  journal.hook = [&](Recorder& r, std::string_view callback) {
    if (r.gameObject().name() == "C" && callback == "FixedUpdate") {
      plain.PauseUpdates(false);
      front.PauseUpdates(false);
    }
  };
  journal.lines.clear();
  Frame();
  // W and V are resumed in the FixedUpdate phase and updated in the same frame. V comes before B
  // although B finished enabling first, since V began earlier.
  EXPECT_THAT(journal.Only({"Update"}),
              ElementsAre("Update A 3", "Update W 3", "Update V 3", "Update B 3", "Update C 3"));
  EXPECT_TRUE(plain.started());
}

TEST_F(SceneTest, AnInactiveObjectWakesOnlyWhenActivated) {
  GameObject& parent = world.CreateObject("P");
  // Must come before the component is added; on an active object AddComponent would call Awake at
  // once.
  parent.SetActive(false);
  parent.AddComponent<Recorder>();
  Make("C", &parent);
  Frame();
  EXPECT_THAT(journal.lines, IsEmpty());

  // The parent's Awake already sees the child that comes alive with it.
  std::vector<std::string> seen;
  journal.hook = [&](Recorder& r, std::string_view callback) {
    // Compares addresses, so just the parent's Awake takes the snapshot; a later one from C would
    // overwrite it.
    if (callback == "Awake" && &r.gameObject() == &parent)
      seen = Names(parent.GetComponentsInChildren<Recorder>());
  };
  parent.SetActive(true);
  // The parent gets both callbacks before the child gets its Awake, although the snapshot shows
  // the child can already be found by then.
  EXPECT_THAT(journal.lines, ElementsAre("Awake P 1", "OnEnable P 1", "Awake C 1", "OnEnable C 1"));
  EXPECT_THAT(seen, ElementsAre("P", "C"));
  journal.lines.clear();
  // Switched off again before any frame ran, so both parts have been awake and enabled but never
  // started.
  parent.SetActive(false);
  EXPECT_THAT(journal.lines, ElementsAre("OnDisable P 1", "OnDisable C 1"));
  journal.lines.clear();
  Frame();
  EXPECT_THAT(journal.lines, IsEmpty());  // nothing starts while inactive
  parent.SetActive(true);
  Frame();
  // Awake does not come a second time. The frame spent inactive counts too, so enabling shows 2
  // and the delayed Start shows 3.
  EXPECT_THAT(journal.Only({"Awake", "OnEnable", "Start"}),
              ElementsAre("OnEnable P 2", "OnEnable C 2", "Start P 3", "Start C 3"));
}

// ---------------------------------------------------------------- handles

TEST_F(SceneTest, ARefStaysEmptyWhenItsSlotIsReused) {
  Recorder& old = Make("Old");
  Ref<GameObject> oldObject(&old.gameObject());
  Ref<Recorder> oldComponent(&old);
  world.DestroyImmediate(old.gameObject());
  EXPECT_FALSE(oldObject);
  EXPECT_FALSE(oldComponent);
  EXPECT_EQ(oldObject.get(), nullptr);

  Recorder& fresh = Make("New");
  Ref<GameObject> freshObject(&fresh.gameObject());
  // The rest means something only if the new object takes the old place. Both handles then carry
  // the same index, so the index alone cannot tell the old object from the new one.
  ASSERT_EQ(freshObject.handle().index, oldObject.handle().index) << "the slot is not reused";
  EXPECT_FALSE(oldObject);
  EXPECT_FALSE(oldComponent);
  EXPECT_TRUE(oldObject == nullptr);
  EXPECT_FALSE(oldObject == freshObject);
  EXPECT_EQ(freshObject.get(), &fresh.gameObject());
}

// Destroyed objects leave places that new ones take: a handle into the destroyed tree stays
// empty, the objects around it keep what they were, and a new object in an old place starts
// fresh.
TEST_F(SceneTest, ADestroyedTreeEmptiesItsHandlesAndNewObjectsTakeItsPlacesFresh) {
  struct Tree {
    Recorder* root;
    std::vector<Ref<Object>> handles;  // every object and component of the tree
  };
  // Builds four objects, each with a Recorder: for "A" these are A, its child A1, and A11 and A12
  // below A1. With one handle for the object and one for the component, a tree yields eight.
  auto grow = [&](const std::string& name) {
    Tree tree{&Make(name), {}};
    GameObject& mid = Make(name + "1", &tree.root->gameObject()).gameObject();
    Make(name + "11", &mid);
    Make(name + "12", &mid);
    // Sets a tag that differs from the default, so that a leftover in a reused place would show.
    tree.root->gameObject().SetTag("Player");
    for (Recorder* r : tree.root->gameObject().GetComponentsInChildren<Recorder>(true)) {
      tree.handles.emplace_back(&r->gameObject());
      tree.handles.emplace_back(r);
    }
    return tree;
  };
  std::vector<Tree> trees = {grow("A"), grow("B"), grow("C")};
  Frame();
  // The middle tree goes, so there are surviving neighbours on both sides to check for damage.
  world.Destroy(trees[1].root->gameObject());
  Frame();
  for (const Ref<Object>& handle : trees[1].handles) EXPECT_FALSE(handle);
  for (const Tree* kept : {&trees[0], &trees[2]})
    for (const Ref<Object>& handle : kept->handles) EXPECT_TRUE(handle);

  Tree fresh = grow("D");
  // Has no components, children or tag of its own; anything found on it would come from an earlier
  // object.
  GameObject& bare = world.CreateObject("Bare");
  EXPECT_EQ(bare.tag(), "Untagged");
  EXPECT_TRUE(bare.components().empty());
  EXPECT_TRUE(bare.children().empty());
  // Asked again now that new objects exist: a handle that was empty after the destruction must not
  // come back to life.
  for (const Ref<Object>& handle : trees[1].handles) EXPECT_FALSE(handle);
  for (const Tree* kept : {&trees[0], &trees[2], &fresh}) {
    std::vector<std::string> names;
    for (Recorder* r : kept->root->gameObject().GetComponentsInChildren<Recorder>(true))
      names.push_back(r->gameObject().name());
    const std::string& name = kept->root->gameObject().name();
    EXPECT_THAT(names, ElementsAre(name, name + "1", name + "11", name + "12"));
    EXPECT_TRUE(kept->root->gameObject().CompareTag("Player"));
  }
  journal.lines.clear();
  Frame();
  // Bare has no Recorder and tree B is gone, which leaves A, C and D with four updates each.
  EXPECT_EQ(journal.Only({"Update"}).size(), 12u) << "three trees of four";
}

// ---------------------------------------------------------------- search

TEST_F(SceneTest, FindObjectsOfTypeFollowsSceneLoadOrderThenHierarchy) {
  Scene& first = *world.FindScene("Test");
  // Created after S's sibling scene "Test", so its objects are found last, even S, the first to
  // get its Recorder.
  Scene& second = world.CreateScene("Second");
  // Created out of order: the order found is the scenes' and the hierarchy's.
  world.CreateObjectInScene("S", second).AddComponent<Recorder>();
  GameObject& off = world.CreateObjectInScene("Off", first);
  off.AddComponent<Recorder>();
  off.SetActive(false);
  GameObject& a = world.CreateObjectInScene("A", first);
  GameObject& a1 = world.CreateObject("A1", &a);
  GameObject& a2 = world.CreateObject("A2", &a);
  a2.AddComponent<Recorder>();
  Make("A11", &a1);
  Make("B");

  // A and A1 have no Recorder. The walk goes down through A1 to A11 before it turns to A2,
  // although A2 got its component earlier.
  EXPECT_EQ(NameOf(world.FindObjectOfType<Recorder>()), "A11");
  EXPECT_EQ(NameOf(world.FindObjectOfType<Recorder>(true)), "Off");
  // B was made without naming a scene and is found before S, so it went into "Test" and not into
  // the newest scene.
  EXPECT_THAT(Names(world.FindObjectsOfType<Recorder>()), ElementsAre("A11", "A2", "B", "S"));
  EXPECT_THAT(Names(world.FindObjectsOfType<Recorder>(true)),
              ElementsAre("Off", "A11", "A2", "B", "S"));
  // Takes A1, A11 and A2 out of the search along with A, which leaves B as the first match.
  a.SetActive(false);
  EXPECT_EQ(NameOf(world.FindObjectOfType<Recorder>()), "B");
}

TEST_F(SceneTest, GetComponentInChildrenSearchesDepthFirst) {
  GameObject& root = world.CreateObject("Root");
  GameObject& x = Make("X", &root).gameObject();
  Make("X1", &x);
  Make("Y", &root);
  x.SetActive(false);

  // X is inactive and hides X1 with it, so the first match is Y. Passing true brings both back, X1
  // directly after X.
  EXPECT_EQ(NameOf(root.GetComponentInChildren<Recorder>()), "Y");
  EXPECT_EQ(NameOf(root.GetComponentInChildren<Recorder>(true)), "X");
  EXPECT_THAT(Names(root.GetComponentsInChildren<Recorder>(true)), ElementsAre("X", "X1", "Y"));
  // The object asked is itself part of the search and comes before its children.
  root.AddComponent<Recorder>();
  EXPECT_EQ(NameOf(root.GetComponentInChildren<Recorder>()), "Root");
}

// Component types related as the content knows them, and one derived without a reflected type
// of its own.
class Shape : public Reflect<Shape> {
 public:
  static constexpr const char* kTypeName = "Shape";
  static void Describe(Fields<Shape>&) {}
};
class Square : public Reflect<Square, Shape> {
 public:
  static constexpr const char* kTypeName = "Square";
  static void Describe(Fields<Square>&) {}
};
// Declares no type name or Describe, so as far as reflection goes it is a Square; the C++ type
// alone sets it apart.
class TiltedSquare : public Square {};

TEST_F(SceneTest, GetComponentFindsATypeByItselfAndByEachTypeItDerivesFrom) {
  GameObject& go = world.CreateObject("Go");
  Recorder& recorder = go.AddComponent<Recorder>();
  Square& square = go.AddComponent<Square>();
  TiltedSquare& tilted = go.AddComponent<TiltedSquare>();
  EXPECT_EQ(go.GetComponent<Recorder>(), &recorder);
  // The recorder was added first but is no Shape, so the first match is the square.
  EXPECT_EQ(go.GetComponent<Shape>(), &square);
  // Square and TiltedSquare share one reflected type, so a lookup by that type alone would wrongly
  // return the square here.
  EXPECT_EQ(go.GetComponent<TiltedSquare>(), &tilted);
  EXPECT_THAT(go.GetComponents<Shape>(), ElementsAre(&square, &tilted));
  EXPECT_THAT(go.GetComponents<Square>(), ElementsAre(&square, &tilted));
  EXPECT_THAT(go.GetComponents<Component>(), ElementsAre(&recorder, &square, &tilted));
  EXPECT_EQ(world.CreateObject("Bare").GetComponent<Shape>(), nullptr);
}

// A type that asks the world to keep its live components.
class Listed : public Reflect<Listed> {
 public:
  static constexpr const char* kTypeName = "Listed";
  static constexpr bool kListedLive = true;
  static void Describe(Fields<Listed>&) {}
};

TEST_F(SceneTest, TheLiveListHoldsWhatIsEnabledOnActiveObjectsThroughEveryChange) {
  // Sorted because the test makes no demand on the order of the live list.
  auto live = [&] {
    std::vector<std::string> names;
    for (const Component* c : world.Live(TypeOf<Listed>())) names.push_back(c->gameObject().name());
    std::sort(names.begin(), names.end());
    return names;
  };
  GameObject& parent = world.CreateObject("Parent");
  Listed& a = parent.AddComponent<Listed>();
  GameObject& child = world.CreateObject("Child", &parent);
  child.AddComponent<Listed>();
  GameObject& other = world.CreateObject("Other");
  other.AddComponent<Listed>();
  EXPECT_THAT(live(), ElementsAre("Child", "Other", "Parent"));
  EXPECT_TRUE(world.Live(TypeOf<Recorder>()).empty()) << "a type that does not ask has none";
  a.SetEnabled(false);
  EXPECT_THAT(live(), ElementsAre("Child", "Other"));
  // Takes the child off the list although the child's own component stays enabled.
  parent.SetActive(false);
  EXPECT_THAT(live(), ElementsAre("Other"));
  // Enabled while its object is inactive; it belongs on the list only once the next line makes
  // both conditions true.
  a.SetEnabled(true);
  parent.SetActive(true);
  EXPECT_THAT(live(), ElementsAre("Child", "Other", "Parent"));
  world.DestroyImmediate(other);
  EXPECT_THAT(live(), ElementsAre("Child", "Parent"));
  // Entries have been removed and added again by now, and each component must still know its own
  // position in the list.
  for (const Component* c : world.Live(TypeOf<Listed>()))
    EXPECT_EQ(world.Live(TypeOf<Listed>())[static_cast<size_t>(c->liveIndex())], c);
  world.Destroy(parent);
  Frame();
  EXPECT_TRUE(world.Live(TypeOf<Listed>()).empty());
}

// The physics and the renderer each take the objects that moved since they last looked, and
// neither takes what the other has not seen.
TEST_F(SceneTest, TheTwoReadersOfMovedObjectsEachGetEveryMove) {
  world.WatchChanges();
  world.WatchMoves();
  GameObject& parent = world.CreateObject("Parent");
  GameObject& child = world.CreateObject("Child", &parent);
  std::vector<Ref<GameObject>> physics, drawn;
  // Both readers are emptied first, so the creation of the two objects does not count among the
  // moves checked below.
  world.TakeChanged(physics);
  world.TakeMoved(drawn);
  child.transform().SetLocalPosition({1, 0, 0});
  world.TakeChanged(physics);
  ASSERT_EQ(physics.size(), 1u);
  EXPECT_EQ(physics[0].get(), &child);
  parent.transform().SetLocalPosition({0, 1, 0});
  // Both objects moved since this reader last looked, but the parent alone is reported, as its
  // move covers what lies below it.
  world.TakeMoved(drawn);
  ASSERT_EQ(drawn.size(), 1u) << "the child lies below the parent that moved too";
  EXPECT_EQ(drawn[0].get(), &parent);
  // The child from the earlier call is no longer in the vector, so a take replaces the contents
  // instead of adding to them. The other reader's take in between has not used up the parent's
  // move.
  world.TakeChanged(physics);
  ASSERT_EQ(physics.size(), 1u);
  EXPECT_EQ(physics[0].get(), &parent);
  world.TakeMoved(drawn);
  EXPECT_TRUE(drawn.empty());
}

TEST_F(SceneTest, GetComponentInParentFindsTheNearest) {
  GameObject& top = Make("Top").gameObject();
  GameObject& middle = world.CreateObject("Middle", &top);
  GameObject& leaf = world.CreateObject("Leaf", &middle);
  // Middle has no Recorder yet and is passed over. Each one added below is nearer, up to the leaf
  // itself, which also counts.
  EXPECT_EQ(NameOf(leaf.GetComponentInParent<Recorder>()), "Top");
  middle.AddComponent<Recorder>();
  EXPECT_EQ(NameOf(leaf.GetComponentInParent<Recorder>()), "Middle");
  leaf.AddComponent<Recorder>();
  EXPECT_EQ(NameOf(leaf.GetComponentInParent<Recorder>()), "Leaf");
}

// ---------------------------------------------------------------- instantiate

TEST_F(SceneTest, InstantiateRemapsReferencesIntoTheCopy) {
  GameObject& outside = world.CreateObject("Outside");
  Recorder& top = Make("Top");
  Recorder& child = Make("Child", &top.gameObject());
  top.speed = 3;
  top.target = &child.gameObject();
  top.peer = &child;
  // Mixes the root, a child and an object outside the tree, so one list covers both rules:
  // references into the tree are redirected, others stay.
  top.items = {&top.gameObject(), &child.gameObject(), &outside};
  top.onPing.AddWired(&child, TypeOf<Recorder>().FindMethod("Ping"));
  child.target = &outside;
  child.peer = &top;
  top.gameObject().transform().SetLocalPosition({1, 2, 3});
  top.gameObject().transform().SetLocalEulerAngles({0, 90, 0});
  // Moved and turned, so that keeping the local values and keeping the world position give
  // different results.
  GameObject& holder = world.CreateObject("Holder");
  holder.transform().SetPosition({10, 0, 0});
  holder.transform().SetEulerAngles({0, 0, 90});
  journal.lines.clear();

  GameObject& copy = world.Instantiate(top.gameObject(), &holder);
  // Copies keep the names of their originals. The journal was cleared just before, so these lines
  // come from the copies, parent first.
  EXPECT_THAT(journal.lines,
              ElementsAre("Awake Top 0", "OnEnable Top 0", "Awake Child 0", "OnEnable Child 0"));

  Recorder& topCopy = *copy.GetComponent<Recorder>();
  GameObject& childCopy = *copy.GetChild(0);
  Recorder& childCopyRecorder = *childCopy.GetComponent<Recorder>();
  EXPECT_EQ(topCopy.speed, 3);
  // By the time the copy is returned, its references lead to the copied child and not to the
  // original one.
  EXPECT_EQ(topCopy.target.get(), &childCopy);
  EXPECT_EQ(topCopy.peer.get(), &childCopyRecorder);
  ASSERT_EQ(topCopy.items.size(), 3u);
  EXPECT_EQ(topCopy.items[0].get(), &copy);
  EXPECT_EQ(topCopy.items[1].get(), &childCopy);
  EXPECT_EQ(topCopy.items[2].get(), &outside);
  ASSERT_EQ(topCopy.onPing.wired().size(), 1u);
  // The wired target of an event is redirected like a plain reference.
  EXPECT_EQ(topCopy.onPing.wired()[0].target.get(), &childCopyRecorder);
  EXPECT_EQ(childCopyRecorder.target.get(), &outside);
  EXPECT_EQ(childCopyRecorder.peer.get(), &topCopy);
  // The original is untouched.
  EXPECT_EQ(top.target.get(), &child.gameObject());
  EXPECT_EQ(top.onPing.wired()[0].target.get(), &child);

  EXPECT_EQ(copy.parent(), &holder);
  EXPECT_TRUE(Near(copy.transform().localPosition(), {1, 2, 3}));
  EXPECT_TRUE(
      Approx(copy.transform().localRotation(), top.gameObject().transform().localRotation()));
  // The holder is turned as well as moved, so simply adding its position to give (11, 2, 3) would
  // be wrong.
  EXPECT_TRUE(Near(copy.transform().position(), holder.transform().TransformPoint({1, 2, 3})));
}

TEST_F(SceneTest, InstantiateKeepsTheCopyInactiveWhenTheOriginalIs) {
  Recorder& original = Make("Template");
  original.gameObject().SetActive(false);
  journal.lines.clear();
  GameObject& copy = world.Instantiate(original.gameObject());
  EXPECT_FALSE(copy.activeInHierarchy());
  EXPECT_THAT(journal.lines, IsEmpty());
  copy.SetActive(true);
  // The original has the same name, but it awoke before the journal was cleared and is still
  // inactive, so these lines are the copy's.
  EXPECT_THAT(journal.lines, ElementsAre("Awake Template 0", "OnEnable Template 0"));
}

}  // namespace
}  // namespace Platform
