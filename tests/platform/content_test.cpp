/*
 * Writes scenes, templates and data assets as JSON into a temporary directory, loads them through
 * a World and checks what came to life. The fixture's Load asks for a scene and ticks once, so the
 * load is finished when it returns, and the number of ticks so far is the frame number seen in the
 * journal. Recorder components write their callbacks to the shared Journal, whose hook lets a test
 * act in the middle of a callback. Load errors are read back from the Log, and the tests that
 * expect success check that it stayed empty.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/content/asset_database.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "recorder.h"
#include "support/temp_dir.h"

namespace Platform {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fields with the limits content is held to.
class Gauge : public Reflect<Gauge> {
 public:
  static constexpr const char* kTypeName = "Gauge";
  // The limits here are what the bad-content cases run into: a count of 0, a level of exactly 0, a
  // reach component of 1e30, and a holder that refers to an object without a Recorder. Field turn
  // has no limit of its own, yet a zero quaternion is still refused.
  static void Describe(Fields<Gauge>& f) {
    f.field("count", &Gauge::count, Range::AtLeast(1))
        .field("level", &Gauge::level, Range::Above(0))
        .field("reach", &Gauge::reach, Range::Between(0, 10))
        .field("turn", &Gauge::turn)
        .field("holder", &Gauge::holder, Needs<Recorder>());
  }
  // The defaults of count and level already lie within their limits, so a case can write just the
  // one field it is about.
  int count = 1;
  float level = 1;
  Vec3 reach;
  Quat turn;
  Ref<GameObject> holder;
};

// `levels` objects, each the only child of the one before, around `innermost`.
std::string Nested(int levels, const std::string& innermost = "{}") {
  // The innermost text is one object more than levels counts: Nested(2) gives {"children":
  // [{"children": [{}]}]}, whose {} lies two levels below the outermost object.
  std::string text;
  for (int i = 0; i < levels; ++i) text += R"({"children": [)";
  text += innermost;
  for (int i = 0; i < levels; ++i) text += "]}";
  return text;
}

// The JSON pointer an error message gives for the object that many levels below the first root:
// Pointer(0) is /objects/0 and Pointer(2) is /objects/0/children/0/children/0.
std::string Pointer(int levels) {
  std::string at = "/objects/0";
  for (int i = 0; i < levels; ++i) at += "/children/0";
  return at;
}

class ContentTest : public ::testing::Test {
 protected:
  // Content names component and asset types by string, so the types used in the files below have
  // to be in the registry before a load.
  ContentTest() {
    types.Add<Recorder>();
    types.Add<Palette>();
    types.Add<Gauge>();
    world.AddSubsystem<AssetDatabase>(world, types, dir.path());
  }
  // Hooks capture locals of the test body by reference, and those are gone once the body returns.
  // Clearing the hook here, before the world is destroyed with the fixture, keeps late callbacks
  // such as OnDestroy from reaching them.
  void TearDown() override { journal.hook = nullptr; }

  // Writes assets/<path>.json.
  void Write(const std::string& path, const std::string& text) {
    const fs::path file = File(path);
    fs::create_directories(file.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and a
    // load right after it reads the whole text. Writing to an existing path replaces its content,
    // which the tests use to change a scene between loads.
    std::ofstream(file) << text;
  }
  std::string File(const std::string& path) const { return dir.path() + "/" + path + ".json"; }
  // LoadScene only files the request; the tick builds the scene. The handle comes back even when
  // the load fails, so that a test can compare it with the one in the failure event.
  SceneHandle Load(const std::string& path, LoadSceneMode mode = LoadSceneMode::Single) {
    SceneHandle handle = world.LoadScene(path, mode);
    world.Tick(0.02f);
    return handle;
  }
  Recorder& On(const std::string& path) {
    GameObject* go = world.Find(path);
    EXPECT_NE(go, nullptr) << path;
    Recorder* r = go ? go->GetComponent<Recorder>() : nullptr;
    EXPECT_NE(r, nullptr) << path;
    return *r;
  }
  std::vector<std::string> ScenePaths() const {
    std::vector<std::string> paths;
    // Templates are kept in hidden scenes of the same world, so these are left out to give just
    // the scenes that play.
    for (const auto& scene : world.scenes())
      if (!scene->hidden()) paths.push_back(scene->path());
    return paths;
  }
  // "Name speed" of every component found, inactive objects included.
  std::vector<std::string> Found() const {
    // Speed is cut to a whole number for the text, and a Recorder whose content sets no speed
    // shows as 0. The order is that of the search, which the tests rely on: roots in file order,
    // with children straight after their parent.
    std::vector<std::string> found;
    for (Recorder* r : world.FindObjectsOfType<Recorder>(true))
      found.push_back(r->gameObject().name() + " " + std::to_string(static_cast<int>(r->speed)));
    return found;
  }

  // Order matters: members are built from top to bottom and destroyed in reverse. The world is
  // given the addresses of log and source and its database is given types, so these come first and
  // outlive it; journal is obtained from the world and must follow it.
  TempDir dir;
  Log log;
  TypeRegistry types;
  ContentSceneSource source;
  World world{WorldContext{&log, nullptr, nullptr, &source}};
  Journal& journal = world.AddSubsystem<Journal>();
};

// Compares squared distance, so points less than 0.0001 apart count as equal. Positions that went
// through a rotation carry rounding errors and would fail an exact comparison.
bool Near(Vec3 a, Vec3 b) { return SqrMagnitude(a - b) < 1e-8f; }

// The root refers to its own child by the template's name, #Crate/Lid. A copy may be renamed, so
// this shows whether the references of a copy are led to its own Lid instead of being looked up by
// name again.
constexpr const char* kCrate = R"({"object": {
  "name": "Crate",
  "components": [{"type": "Recorder", "speed": 1, "target": "#Crate/Lid", "peer": "#Crate/Lid"}],
  "children": [{"name": "Lid", "transform": {"position": [0, 1, 0]},
                "components": [{"type": "Recorder", "speed": 2}]}]
}})";

TEST_F(ContentTest, LoadsNestedObjectsTemplatesForwardReferencesAndDataAssets) {
  Write("Data/Red", R"({"type": "Palette", "weight": 2.5})");
  Write("Prefabs/Crate", kCrate);
  // Root refers to Later, which stands after it in the file, so references cannot be resolved
  // while the objects are read in order. Box overrides the template's name, position and speed,
  // while the last entry takes the template as it is.
  Write("Scenes/A", R"({"objects": [
    {"name": "Root", "transform": {"position": [1, 0, 0], "rotation": [0, 90, 0]},
     "components": [{"type": "Recorder", "speed": 4, "target": "#Later", "peer": "#Later",
                     "items": ["#Root/Child", "#Later", null], "palette": "Data/Red",
                     "onPing": [{"target": "#Later", "type": "Recorder", "method": "Ping"}]}],
     "children": [{"name": "Child", "active": false, "transform": {"position": [0, 0, 2]}}]},
    {"name": "Later", "tag": "Player", "components": [{"type": "Recorder", "palette": "Data/Red"}]},
    {"prefab": "Prefabs/Crate", "name": "Box", "transform": {"position": [5, 0, 0]},
     "components": [{"type": "Recorder", "speed": 7}]},
    {"prefab": "Prefabs/Crate"}
  ]})");
  Load("Scenes/A");
  ASSERT_THAT(log.Lines(), IsEmpty());

  GameObject& child = *world.Find("Root/Child");
  EXPECT_FALSE(child.activeSelf());
  // Child sits at (0, 0, 2) in Root's space. Root's turn of 90 degrees about y takes that to (2,
  // 0, 0), and Root's position of (1, 0, 0) makes it (3, 0, 0).
  EXPECT_TRUE(Near(child.transform().position(), {3, 0, 0}));
  GameObject& later = *world.Find("Later");
  EXPECT_EQ(later.tag(), "Player");
  Recorder& root = On("Root");
  EXPECT_EQ(root.speed, 4);
  EXPECT_EQ(root.target.get(), &later);
  EXPECT_EQ(root.peer.get(), &On("Later"));
  ASSERT_EQ(root.items.size(), 3u);
  EXPECT_EQ(root.items[0].get(), &child);
  EXPECT_EQ(root.items[1].get(), &later);
  // A null in the list keeps its place as an empty reference, so the size stays 3 and later
  // entries would not shift.
  EXPECT_FALSE(root.items[2]);
  ASSERT_TRUE(root.palette);
  EXPECT_EQ(root.palette->weight, 2.5f);
  EXPECT_EQ(root.palette, On("Later").palette);  // one shared asset
  root.onPing.Invoke();
  // The binding from the file reaches Later's Recorder; the 1 is the frame, as a single Load has
  // ticked the world.
  EXPECT_EQ(journal.lines.back(), "Ping Later 1");

  // Each instance points into itself; the override changes only its own field.
  for (const char* name : {"Box", "Crate"}) {
    SCOPED_TRACE(name);
    Recorder& crate = On(name);
    GameObject& lid = *world.Find(std::string(name) + "/Lid");
    EXPECT_EQ(crate.target.get(), &lid);
    EXPECT_EQ(crate.peer.get(), lid.GetComponent<Recorder>());
  }
  // The override moves Box to (5, 0, 0) and leaves the Lid's own offset of (0, 1, 0) alone, which
  // adds up to (5, 1, 0).
  EXPECT_TRUE(Near(world.Find("Box/Lid")->transform().position(), {5, 1, 0}));
  // The template itself never joins the scene.
  EXPECT_THAT(Found(), ElementsAre("Root 4", "Later 0", "Box 7", "Lid 2", "Crate 1", "Lid 2"));
}

// A component referenced by its template's path is that template's own, one for every copy.
TEST_F(ContentTest, AComponentOfATemplateIsSharedByEveryCopyThatRefersToIt) {
  Write("Prefabs/Bell", R"({"object": {"name": "Bell", "components": [
    {"type": "Recorder", "speed": 9}]}})");
  Write("Prefabs/Ringer", R"({"object": {"name": "Ringer", "components": [
    {"type": "Recorder", "peer": "Prefabs/Bell"}]}})");
  Write("Scenes/A", R"({"objects": [{"prefab": "Prefabs/Ringer", "name": "One"},
                                    {"prefab": "Prefabs/Ringer", "name": "Two"}]})");
  Load("Scenes/A");
  ASSERT_THAT(log.Lines(), IsEmpty());
  // The peer is written as a template's path, without the # that marks an object of the same file,
  // so it leads to the Recorder on the template's root.
  Recorder* bell = On("One").peer.get();
  ASSERT_TRUE(bell);
  EXPECT_EQ(bell->speed, 9);
  EXPECT_EQ(On("Two").peer.get(), bell);
  // Copying an object redirects references that point inside it, as with the crate above, but the
  // bell lies outside One, so the new copy keeps pointing at the same bell.
  EXPECT_EQ(world.Instantiate(*world.Find("One")).GetComponent<Recorder>()->peer.get(), bell);
  EXPECT_THAT(Found(), ElementsAre("One 0", "Two 0", "One 0")) << "the bell joins no scene";
}

TEST_F(ContentTest, TheSceneLoadedEventComesAfterCreationAndBeforeStart) {
  Write("Scenes/A", R"({"objects": [
    {"name": "Root", "components": [{"type": "Recorder"}],
     "children": [{"name": "Kid", "components": [{"type": "Recorder"}]}]},
    {"name": "Other", "components": [{"type": "Recorder", "enabled": false}]}
  ]})");
  world.sceneLoaded.AddListener([&](SceneInfo info) {
    journal.lines.push_back("Loaded " + info.path + " " + std::to_string(world.time().frameCount));
  });
  // Awake already sees every object the load makes active.
  std::vector<std::string> seen;
  journal.hook = [&](Recorder& r, std::string_view callback) {
    if (callback == "Awake" && r.gameObject().name() == "Root")
      for (Recorder* found : world.FindObjectsOfType<Recorder>())
        seen.push_back(found->gameObject().name());
  };
  Load("Scenes/A");
  // Each object gets Awake and OnEnable together before its child's turn comes. Other's component
  // is disabled, so it gets Awake but neither OnEnable nor Start. Loaded falls between the last
  // Awake and the first Start, all within frame 1.
  EXPECT_THAT(journal.Only({"Awake", "OnEnable", "Loaded", "Start"}),
              ElementsAre("Awake Root 1", "OnEnable Root 1", "Awake Kid 1", "OnEnable Kid 1",
                          "Awake Other 1", "Loaded Scenes/A 1", "Start Root 1", "Start Kid 1"));
  // Root's Awake is the first to run, yet the search already finds Kid and Other, whose own Awake
  // is still to come. A disabled component on an active object is found too.
  EXPECT_THAT(seen, ElementsAre("Root", "Kid", "Other"));
}

TEST_F(ContentTest, SingleLoadsReplaceTheScenesAndAdditiveLoadsAddOne) {
  for (const char* name : {"A", "B", "C"})
    Write(std::string("Scenes/") + name, std::string(R"({"objects": [{"name": ")") + name +
                                             R"(", "components": [{"type": "Recorder"}]}]})");
  Load("Scenes/A");
  Load("Scenes/B", LoadSceneMode::Additive);
  EXPECT_THAT(ScenePaths(), ElementsAre("Scenes/A", "Scenes/B"));
  EXPECT_THAT(Found(), ElementsAre("A 0", "B 0"));
  journal.lines.clear();
  Load("Scenes/C");
  EXPECT_THAT(ScenePaths(), ElementsAre("Scenes/C"));
  // The three loads took one frame each, so the replacement happens in frame 3. Both old scenes
  // are destroyed there, in the order they were loaded, before the new scene wakes.
  EXPECT_THAT(journal.Only({"OnDestroy", "Awake"}),
              ElementsAre("OnDestroy A 3", "OnDestroy B 3", "Awake C 3"));
}

// A scene's file is read in the frame that asks for the load and built from that reading in
// the next; each load reads the file anew, and one that cannot be read then is reported by
// the build as before.
TEST_F(ContentTest, AScenesFileIsReadWhenItsLoadIsAskedForAndOncePerLoad) {
  auto scene = [](int speed) {
    return R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "speed": )" +
           std::to_string(speed) + "}]}]}";
  };
  Write("Scenes/A", scene(1));
  // Calls LoadScene directly instead of Load, so that the file can be changed between the request
  // and the tick that builds the scene.
  world.LoadScene("Scenes/A", LoadSceneMode::Single);
  Write("Scenes/A", scene(2));
  world.Tick(0.02f);
  // The text with speed 2 was written after the request, so this build still shows the 1 read
  // earlier. The next load reads the file again and finds the 2.
  EXPECT_THAT(Found(), ElementsAre("A 1"));

  Load("Scenes/A");
  EXPECT_THAT(Found(), ElementsAre("A 2"));

  // With the file gone, the reading at the request fails without a message. The file is back
  // before the tick, so the build reads it then, finds speed 3 and logs nothing.
  fs::remove(File("Scenes/A"));
  world.LoadScene("Scenes/A", LoadSceneMode::Single);
  Write("Scenes/A", scene(3));
  world.Tick(0.02f);
  EXPECT_THAT(Found(), ElementsAre("A 3"));
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ContentTest, UnloadSceneAsyncTakesEffectAtTheEndOfTheFrame) {
  Write("Scenes/A", R"({"objects": [{"name": "A", "components": [{"type": "Recorder"}]}]})");
  Write("Scenes/B", R"({"objects": [{"name": "B", "components": [{"type": "Recorder"}]}]})");
  Load("Scenes/A");
  const SceneHandle b = Load("Scenes/B", LoadSceneMode::Additive);
  journal.lines.clear();
  journal.hook = [&](Recorder& r, std::string_view callback) {
    // Asks for the unload in the middle of frame 3, from A's Update, when B's Update has not yet
    // run.
    if (callback == "Update" && &r == &On("A")) world.UnloadSceneAsync(b);
  };
  world.Tick(0.02f);
  // B still gets its Update and LateUpdate in the frame of the request, and its OnDestroy comes
  // after the last LateUpdate. From then on the handle finds no scene.
  EXPECT_THAT(
      journal.Only({"Update", "LateUpdate", "OnDestroy"}),
      ElementsAre("Update A 3", "Update B 3", "LateUpdate A 3", "LateUpdate B 3", "OnDestroy B 3"));
  EXPECT_THAT(ScenePaths(), ElementsAre("Scenes/A"));
  EXPECT_EQ(world.GetScene(b), nullptr);
}

TEST_F(ContentTest, SeveralComponentsOfOneTypeStaySeparate) {
  Write("Prefabs/Crate", kCrate);
  Write("Scenes/A", R"({"objects": [
    {"name": "Twin", "components": [{"type": "Recorder", "speed": 1},
                                    {"type": "Recorder", "speed": 2}]},
    {"prefab": "Prefabs/Crate", "components": [{"type": "Recorder", "speed": 3},
                                               {"type": "Recorder", "speed": 4}]}
  ]})");
  Load("Scenes/A");
  ASSERT_THAT(log.Lines(), IsEmpty());
  // Entries are matched to the template's components by type and order. The template has one
  // Recorder, so the entry with speed 3 changes that one from 1 to 3, and the entry with speed 4,
  // which has no counterpart, becomes a second component.
  EXPECT_THAT(Found(), ElementsAre("Twin 1", "Twin 2", "Crate 3", "Crate 4", "Lid 2"));
  EXPECT_EQ(On("Crate").target.get(), world.Find("Crate/Lid"));  // the override kept the rest
}

// Each bad file gives one located message; the scene is not loaded and the one
// already playing carries on.
TEST_F(ContentTest, BadContentIsReportedAndLeavesTheWorldPlaying) {
  // Scene is the text written to Scenes/Bad. The fault may lie in a template or data asset that
  // the scene uses, and then the message has to name that file and not the scene.
  struct Case {
    std::string name;
    std::string scene;
    std::string file;  // the one the message names
    std::string message;
  };
  // Places the Gauge at /objects/2, behind a Holder with a Recorder and an Other without one, so
  // that a reference to #Other exists and fails just for the missing component. The argument is
  // spliced in as raw JSON, such as "count": 0.
  auto gauge = [](const std::string& fields) {
    return R"({"objects": [{"name": "Holder", "components": [{"type": "Recorder"}]},
                           {"name": "Other"},
                           {"components": [{"type": "Gauge", )" +
           fields + "}]}]}";
  };
  const std::string kGauge = "/objects/2/components/0/";
  const Case cases[] = {
      {"syntax error", "{\"objects\": [\n  {\"name\": \"A\",}\n]}", "Scenes/Bad",
       "parse error at line 2, column 16: syntax error while parsing object key - unexpected '}'; "
       "expected string literal"},
      {"unknown component type", R"({"objects": [{"components": [{"type": "Nope"}]}]})",
       "Scenes/Bad", "/objects/0/components/0/type: no component type Nope"},
      {"unknown field", R"({"objects": [{"components": [{"type": "Recorder", "sped": 1}]}]})",
       "Scenes/Bad", "/objects/0/components/0/sped: Recorder has no field sped"},
      {"wrong value type",
       R"({"objects": [{}, {"components": [{"type": "Recorder", "speed": "fast"}]}]})",
       "Scenes/Bad", "/objects/1/components/0/speed: expected a number"},
      {"missing object",
       R"({"objects": [{"components": [{"type": "Recorder", "items": ["#Ghost"]}]}]})",
       "Scenes/Bad", "/objects/0/components/0/items/0: no object #Ghost in this file"},
      {"template that contains itself", R"({"objects": [{"prefab": "Prefabs/Loop"}]})",
       "Prefabs/Loop",
       "/object/children/0/children/0/prefab: the template Prefabs/Loop contains itself"},
      {"path outside the content", R"({"objects": [{"prefab": "../Prefabs/Loop"}]})", "Scenes/Bad",
       "/objects/0/prefab: expected an asset path inside assets/, got \"../Prefabs/Loop\""},
      // Numbers the parser cannot hold, in each kind of file.
      {"number too large for a double in a scene",
       "{\"objects\": [\n {\"transform\": {\"position\": [1e400, 0, 0]}}]}", "Scenes/Bad",
       "parse error at line 2, column 34: number overflow parsing '1e400'"},
      {"number too large for a double in a template",
       R"({"objects": [{"prefab": "Prefabs/Huge"}]})", "Prefabs/Huge",
       "parse error at line 1, column 51: number overflow parsing '-1e400'"},
      {"number too large for a double in a data asset",
       R"({"objects": [{"components": [{"type": "Recorder", "palette": "Data/Huge"}]}]})",
       "Data/Huge", "parse error at line 1, column 35: number overflow parsing '1e400'"},
      // Numbers a field cannot hold.
      {"whole number beyond an int", gauge(R"("count": 2147483648)"), "Scenes/Bad",
       kGauge + "count: expected a whole number from -2147483648 to 2147483647"},
      {"whole number beyond 64 bits", gauge(R"("count": 18446744073709551615)"), "Scenes/Bad",
       kGauge + "count: expected a whole number from -2147483648 to 2147483647"},
      {"fraction for a whole number", gauge(R"("count": 1.5)"), "Scenes/Bad",
       kGauge + "count: expected a whole number"},
      {"number beyond a float", R"({"objects": [{"components": [{"type": "Recorder",
                                                                 "speed": 1e39}]}]})",
       "Scenes/Bad", "/objects/0/components/0/speed: expected a number from -3.4e38 to 3.4e38"},
      {"vector component beyond a float",
       R"({"objects": [{"transform": {"position": [0, -1e39, 0]}}]})", "Scenes/Bad",
       "/objects/0/transform/position/1: expected a number from -3.4e38 to 3.4e38"},
      {"uniform scale beyond a float", R"({"objects": [{"transform": {"scale": 1e39}}]})",
       "Scenes/Bad", "/objects/0/transform/scale: expected a number from -3.4e38 to 3.4e38"},
      {"zero rotation quaternion", R"({"objects": [{"transform": {"rotation": [0, 0, 0, 0]}}]})",
       "Scenes/Bad",
       "/objects/0/transform/rotation: expected a rotation quaternion [x, y, z, w], not zero"},
      {"zero quaternion in a field", gauge(R"("turn": [0, 0, 0, 0])"), "Scenes/Bad",
       kGauge + "turn: expected a rotation quaternion [x, y, z, w], not zero"},
      // The limits a field's description sets.
      {"whole number below its least", gauge(R"("count": 0)"), "Scenes/Bad",
       kGauge + "count: expected a whole number of at least 1"},
      {"number at an open bound", gauge(R"("level": 0)"), "Scenes/Bad",
       kGauge + "level: expected a number above 0"},
      {"vector component out of its range", gauge(R"("reach": [1, 2, 1e30])"), "Scenes/Bad",
       kGauge + "reach/2: expected a number from 0 to 10"},
      {"referenced object without the needed component", gauge(R"("holder": "#Other")"),
       "Scenes/Bad", kGauge + "holder: #Other has no Recorder"},
      {"referenced template without the needed component", gauge(R"("holder": "Prefabs/Bare")"),
       "Scenes/Bad", kGauge + "holder: Prefabs/Bare has no Recorder"},
      {"component of a template that has none",
       R"({"objects": [{"components": [{"type": "Recorder", "peer": "Prefabs/Bare"}]}]})",
       "Scenes/Bad", "/objects/0/components/0/peer: Prefabs/Bare has no Recorder on its root"},
      // Depth, before it can exhaust the stack.
      {"objects nested too deep", R"({"objects": [)" + Nested(14000) + "]}", "Scenes/Bad",
       Pointer(AssetDatabase::kMaxDepth + 1) + ": expected objects nested at most 64 deep"},
      {"template copy that reaches too deep",
       R"({"objects": [)" + Nested(30, R"({"prefab": "Prefabs/Tall"})") + "]}", "Scenes/Bad",
       Pointer(30) + "/prefab: expected objects nested at most 64 deep"},
  };
  Write("Prefabs/Huge", R"({"object": {"transform": {"position": [0, 0, -1e400]}}})");
  Write("Data/Huge", R"({"type": "Palette", "weight": 1e400})");
  Write("Prefabs/Bare", R"({"object": {"name": "Bare"}})");
  // Its deepest object lies 40 levels below Tall, which is allowed by itself. The scene places a
  // copy 30 levels down, so the copy would reach 70, past the limit of 64, and the error points at
  // the prefab key.
  Write("Prefabs/Tall", R"({"object": {"name": "Tall", "children": [)" + Nested(39) + "]}}");
  Write(
      "Prefabs/Loop",
      R"({"object": {"name": "Loop", "children": [{"children": [{"prefab": "Prefabs/Loop"}]}]}})");
  Write("Scenes/Good", R"({"objects": [{"name": "Good", "components": [{"type": "Recorder"}]}]})");
  // This scene has to be playing before the first bad load, as each round checks that it goes on
  // undisturbed.
  Load("Scenes/Good");
  std::vector<SceneLoadFailure> failures;
  world.sceneLoadFailed.AddListener([&](const SceneLoadFailure& f) { failures.push_back(f); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("Scenes/Bad", c.scene);
    journal.lines.clear();
    failures.clear();
    // The log is not emptied between rounds, so counting from here shows that a bad file adds
    // exactly one line.
    const size_t before = log.Lines().size();
    const SceneHandle handle = Load("Scenes/Bad");
    ASSERT_EQ(log.Lines().size(), before + 1);
    EXPECT_EQ(log.Lines().back().text, File(c.file) + ": " + c.message);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].handle.id, handle.id);
    EXPECT_EQ(failures[0].path, "Scenes/Bad");
    EXPECT_EQ(failures[0].error, log.Lines().back().text);
    EXPECT_EQ(log.Lines().back().level, Log::Level::Error);
    EXPECT_THAT(ScenePaths(), ElementsAre("Scenes/Good"));
    EXPECT_THAT(Found(), ElementsAre("Good 0"));
    // Nothing of a bad template stays behind; good ones are kept for their next use.
    for (const auto& scene : world.scenes()) {
      if (!scene->hidden()) continue;
      for (const GameObject* root : scene->roots())
        EXPECT_THAT(root->name(), ::testing::AnyOf("Bare", "Tall")) << scene->path();
    }
    const std::string frame = std::to_string(world.time().frameCount);
    // Compares the whole journal, emptied before the load, and not a selection: Good had one
    // ordinary frame, without being destroyed or woken again, and no Recorder of the bad scene ran
    // a callback.
    EXPECT_THAT(journal.lines, ElementsAre("FixedUpdate Good " + frame, "Update Good " + frame,
                                           "LateUpdate Good " + frame));
  }
}

TEST_F(ContentTest, ProjectSettingsWithANumberTooLargeForADoubleAreALocatedError) {
  Write("ProjectSettings", R"({"layers": {"8": "Domino"}, "tags": [1e400]})");
  ProjectSettings settings;
  try {
    // Settings are read at once and a failure is thrown to the caller, unlike a scene load, which
    // logs it and raises an event. The text keeps the same form of file, place and reason.
    world.Get<AssetDatabase>()->LoadProjectSettings(settings);
    ADD_FAILURE() << "loaded";
  } catch (const ContentError& e) {
    EXPECT_EQ(std::string(e.what()),
              File("ProjectSettings") +
                  ": parse error at line 1, column 42: number overflow parsing '1e400'");
  }
}

TEST_F(ContentTest, DumpWorldShowsObjectsPosesAndEveryField) {
  Write("Data/Red", R"({"type": "Palette", "weight": 2.5})");
  Write("Scenes/D", R"({"objects": [
    {"name": "Root", "transform": {"position": [1, 2, 3]},
     "components": [{"type": "Recorder", "speed": 1.5, "target": "#Root/Kid", "peer": "#Root/Kid",
                     "items": ["#Root/Kid", null], "palette": "Data/Red",
                     "onPing": [{"target": "#Root/Kid", "type": "Recorder", "method": "Ping"}]}],
     "children": [{"name": "Kid", "active": false, "transform": {"position": [0, 1, 0]},
                   "components": [{"type": "Recorder", "enabled": false}]}]}
  ]})");
  Load("Scenes/D");
  const nlohmann::json dump = DumpWorld(world);
  ASSERT_EQ(dump["scenes"].size(), 1u);
  EXPECT_EQ(dump["scenes"][0]["path"], "Scenes/D");
  const nlohmann::json& root = dump["scenes"][0]["objects"][0];
  EXPECT_EQ(root["name"], "Root");
  EXPECT_EQ(root["active"], true);
  EXPECT_EQ(root["position"], nlohmann::json::parse("[1, 2, 3]"));
  // A reference is written as scene path, # and object path, with :Recorder added when it points
  // at a component. Enabled appears although the file leaves it out, since the dump gives the
  // state of the component and not the text it came from.
  EXPECT_EQ(root["components"][0], nlohmann::json::parse(R"({
    "type": "Recorder", "enabled": true, "speed": 1.5, "target": "Scenes/D#Root/Kid",
    "peer": "Scenes/D#Root/Kid:Recorder", "items": ["Scenes/D#Root/Kid", null],
    "palette": "Data/Red",
    "onPing": [{"target": "Scenes/D#Root/Kid", "type": "Recorder", "method": "Ping"}]})"));
  const nlohmann::json& kid = root["children"][0];
  EXPECT_EQ(kid["name"], "Kid");
  EXPECT_EQ(kid["active"], false);
  EXPECT_EQ(kid["activeInHierarchy"], false);
  // Positions are in world space: Kid's offset of (0, 1, 0) on Root's (1, 2, 3) gives (1, 3, 3).
  EXPECT_EQ(kid["position"], nlohmann::json::parse("[1, 3, 3]"));
  EXPECT_EQ(kid["components"][0]["enabled"], false);
}

}  // namespace
}  // namespace Platform
