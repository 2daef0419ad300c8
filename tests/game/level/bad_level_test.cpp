/*
 * Checks how the game treats broken content: it copies the assets into a temporary directory,
 * damages one file per case, boots the game on the copy and compares the logged error with the one
 * reported through the world's load-failure event. Both must equal one string made of the file's
 * path, a JSON pointer and a message. The damage goes through small edit functions on the parsed
 * JSON, with an optional text replacement for what a JSON value cannot carry. A second test boots
 * the unedited levels and expects no errors.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "game/game_fixture.h"
#include "level/level_check.h"
#include "platform/log/log.h"
#include "player/player_controller.h"
#include "support/temp_dir.h"

using namespace Platform;
using nlohmann::json;

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, which makes the JSON parser in Edit throw,
// so a mistyped path in a case does not pass quietly.
std::string Read(const std::string& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Errors(const Log& log) {
  std::vector<std::string> errors;
  for (const Log::Line& line : log.Lines())
    if (line.level == Log::Level::Error) errors.push_back(line.text);
  return errors;
}

// The shipped content with one file changed.
class BadLevelTest : public GameFixture {
 protected:
  // The tests edit this copy and leave the source tree alone. assetsDir has to point at it before
  // a test boots the game.
  BadLevelTest() {
    fs::copy(DOMINOES_SOURCE_DIR "/assets", dir.path(), fs::copy_options::recursive);
    assetsDir = dir.path();
  }
  // Edits assets/<path>.json as JSON, then as text: `from` becomes `to`.
  void Edit(const std::string& path, const std::function<void(json&)>& edit,
            const std::string& from = "", const std::string& to = "") {
    const std::string file = dir / (path + ".json");
    // The default JSON object type sorts its keys and dump() writes no spaces, so `from` has to be
    // spelled in that compact form, such as {"name":"Deep"}, whatever the layout of the file on
    // disk.
    json doc = json::parse(Read(file));
    edit(doc);
    std::string text = doc.dump();
    if (!from.empty()) {
      const size_t at = text.find(from);
      // A failed assertion leaves only this function, before the file is written; the calling test
      // carries on with the file unedited.
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, from.size(), to);
    }
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the game reads the file.
    std::ofstream(file) << text;
  }

  TempDir dir;
};

// Indexing with a plain string would look up one key of that literal name; a json_pointer walks
// the path through objects and arrays.
json::json_pointer P(const std::string& pointer) { return json::json_pointer(pointer); }

// Two levels give {"children":[{"children":[{}]}]}, that is, levels + 1 objects. The text is built
// with loops because the result goes into the file as text and never has to exist here as a JSON
// value.
std::string Nested(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += R"({"children":[)";
  text += "{}";
  for (int i = 0; i < levels; ++i) text += "]}";
  return text;
}

}  // namespace

// Each level that could not be played through, or would crash the game, is refused
// with one located error; the game goes on without it.
TEST_F(BadLevelTest, IsRefusedWithALocatedErrorAndTheGameGoesOn) {
  // The pointers in the cases are positions in the shipped files, so reordering a level's objects
  // or a template's components means updating both the edits and the expected messages.
  const std::string kChain = "/objects/6/components/0";
  struct Case {
    const char* name;
    std::string path;  // the file changed
    std::function<void(json&)> edit;
    std::string from, to;  // a text change after the edit
    // It differs from `path` when a damaged template is only noticed where a level uses it:
    // editing Prefabs/Slot gives an error located at the chain's squareSample in Scenes/Levels/0.
    std::string file;      // the one the message names
    std::string message;
  };
  // The returned function runs long after this call ends, so it holds the pointer and value by
  // copy. Assigning through a pointer also creates a member that the object does not have yet.
  auto set = [](std::string pointer, json value) {
    return [pointer, value](json& j) { j[P(pointer)] = value; };
  };
  auto erase = [](std::string parent, size_t index) {
    return [parent, index](json& j) { j[P(parent)].erase(index); };
  };
  // A template without the components of one type on its root.
  auto without = [](std::string type) {
    return [type](json& j) {
      json& list = j["object"]["components"];
      // After an erase the next component moves into slot i, so i steps back to look at it;
      // neighbours of the same type would otherwise be skipped. At i = 0 the unsigned index wraps
      // round and ++i brings it back to 0.
      for (size_t i = 0; i < list.size(); ++i)
        if (list[i]["type"] == type) list.erase(i--);
    };
  };
  const std::string level = "Scenes/Levels/0";
  const Case cases[] = {
      {"slot template without its slot component", "Prefabs/Slot", erase("/object/components", 1),
       "", "", level, kChain + "/squareSample: Prefabs/Slot has no DominoSlotController"},
      {"chain whose slot template is a domino", level,
       set(kChain + "/squareSample", "Prefabs/Domino"), "", "", level,
       kChain + "/squareSample: Prefabs/Domino has no DominoSlotController"},
      {"chain whose domino template is a slot", level,
       set(kChain + "/dominoSample", "Prefabs/Slot"), "", "", level,
       kChain + "/dominoSample: Prefabs/Slot has no DominoController"},
      {"player without its controller", "Prefabs/Player", without("PlayerController"), "", "",
       level, "/: expected a PlayerController in this level or in a loaded scene"},
      // Pieces that would load without a word and leave the level unwinnable.
      {"player without its stick", "Prefabs/Player", without("JoystickController"), "", "", level,
       "/: the player Player has no JoystickController"},
      {"player without its body", "Prefabs/Player", without("Rigidbody"), "", "", level,
       "/: the player Player has no Rigidbody"},
      {"domino template without its area trigger", "Prefabs/Domino", without("AreaTrigger"), "", "",
       level, kChain + "/dominoSample: the domino Domino has no AreaTrigger"},
      {"slot template without its trigger volume", "Prefabs/Slot", without("BoxCollider"), "", "",
       level, kChain + "/squareSample: the slot Slot has no BoxCollider"},
      {"domino template without its colliders", "Prefabs/Domino", without("BoxCollider"), "", "",
       level, kChain + "/dominoSample: the domino Domino has no BoxCollider"},
      {"pop-up that never pays", "Prefabs/PopUp",
       set("/object/components/0/animationDuration", 1e38), "", "", "Prefabs/PopUp",
       "/object/components/0/animationDuration: expected a number from 0 to 10"},
      // The main scene, which every level needs.
      {"main scene without its game controller", "Scenes/Main", erase("/objects", 0), "", "",
       "Scenes/Main", "/: expected a GameController"},
      {"no level controller", level, erase("/objects", 2), "", "", level,
       "/: expected a LevelController"},
      {"no finish trigger", level, erase("/objects", 4), "", "", level,
       "/: expected a LevelCompleteTrigger, the finish control"},
      {"finish trigger without its button", level, set("/objects/4/components/2/button", nullptr),
       "", "", level, "/objects/4/components/2/button: expected the finish control's button"},
      {"no trigger domino", level,
       set("/objects/6/children/1/children/0/components/0/isTrigger", false), "", "", level,
       "/: expected a hand-placed domino with isTrigger in a chain, to start the finale"},
      {"no slots", level,
       [&](json& j) {
         // Slots can come from the spline or from hand-placed children, so both sources have to
         // go. The emptied list also held the trigger domino of the case above, yet the only error
         // expected is the one about slots.
         j[P(kChain + "/useSpline")] = false;
         j[P("/objects/6/children/1/children")] = json::array();
       },
       "", "", level, "/: expected a level with at least one slot to fill"},
      {"spline of one point", level,
       [](json& j) {
         json& points = j[P("/objects/6/children/0/components/0/points")];
         // The new array is built from a copy of the first point before the assignment replaces
         // the list that point was read from.
         points = json::array({points[0]});
       },
       "", "", level,
       "/objects/6/children/0/components/0/points: expected a spline of at least 2 points, found "
       "1"},
      {"spline of no points", level,
       set("/objects/6/children/0/components/0/points", json::array()), "", "", level,
       "/objects/6/children/0/components/0/points: expected a spline of at least 2 points, found "
       "0"},
      {"drop speed zero", level, set("/objects/2/components/0/dominoDropSpeed", 0), "", "", level,
       "/objects/2/components/0/dominoDropSpeed: expected a number above 0 and at most 10"},
      {"drop speed negative", level, set("/objects/2/components/0/dominoDropSpeed", -1), "", "",
       level, "/objects/2/components/0/dominoDropSpeed: expected a number above 0 and at most 10"},
      {"step zero", level, set(kChain + "/step", 0), "", "", level,
       kChain + "/step: expected a number of at least 0.05"},
      {"step negative", level, set(kChain + "/step", -0.6), "", "", level,
       kChain + "/step: expected a number of at least 0.05"},
      {"collider of size 1e30", level, set("/objects/0/components/0/size/0", 1e30), "", "", level,
       "/objects/0/components/0/size/0: expected a number from 0 to 1000"},
      {"zero rotation quaternion", level,
       set("/objects/6/children/1/children/0/transform/rotation", json::array({0, 0, 0, 0})), "",
       "", level,
       "/objects/6/children/1/children/0/transform/rotation: expected a rotation quaternion "
       "[x, y, z, w], not zero"},
      {"float beyond a float", level, set(kChain + "/step", 1e39), "", "", level,
       kChain + "/step: expected a number from -3.4e38 to 3.4e38"},
      {"number beyond a double", level, set(kChain + "/step", 12345.5), "12345.5", "\n1e400", level,
       "parse error at line 2, column 5: number overflow parsing '1e400'"},
      {"objects nested 14000 deep", level,
       [](json& j) {
         // The marker object goes in front so that its path is /objects/0; Edit then swaps its
         // text for the nested one.
         j["objects"].insert(j["objects"].begin(), json{{"name", "Deep"}});
       },
       R"({"name":"Deep"})", Nested(14000), level,
       "/objects/0" +
           [] {
             std::string at;
             // The bound is inclusive: with the limit of 64 that the message names, this makes 65
             // steps. The path therefore ends at the first object past the limit, not at the
             // bottom of the 14000.
             for (int i = 0; i <= AssetDatabase::kMaxDepth; ++i) at += "/children/0";
             return at;
           }() +
           ": expected objects nested at most 64 deep"},
      // Values that can only stall the game, and pieces the character can never get to.
      {"drop time beyond ten seconds", level, set("/objects/2/components/0/dominoDropSpeed", 1e38),
       "", "", level,
       "/objects/2/components/0/dominoDropSpeed: expected a number above 0 and at most 10"},
      {"domino template falling for ever", "Prefabs/Domino",
       set("/object/components/5/dropSpeed", 1e38), "", "", "Prefabs/Domino",
       "/object/components/5/dropSpeed: expected a number above 0 and at most 10"},
      {"chain scaled beyond a thousand", level, set("/objects/6/transform/scale", 1e38), "", "",
       level, "/objects/6/transform/scale: expected a number from -1000 to 1000"},
      {"chain scaled to nothing", level, set("/objects/6/transform/scale", 0), "", "", level,
       kChain + ": the chain ChainRed makes its slots scaled (0, 0, 0) in the world; expected from "
                "0.01 to 1000 on each axis"},
      {"production area scaled to nothing", level, set("/objects/5/transform/scale", 0), "", "",
       level,
       "/objects/5: the production area AreaRed is scaled (0, 0, 0) in the world; expected from "
       "0.01 to 1000 on each axis"},
      {"production area far off the ground", level,
       set("/objects/5/transform/position", json::array({1e30, 0, 0})), "", "", level,
       "/objects/5: the production area AreaRed stands at (1e+30, 0, 0), off the level's "
       "ground, where the character never comes"},
      {"chain behind the walls", level,
       set("/objects/6/transform/position", json::array({500, 0, 500})), "", "", level,
       kChain + ": slot 1 of the chain ChainRed would stand at (500, 0, 500.606), off the level's "
                "ground, where the character never comes"},
      {"chain of a kind no production area makes", level,
       set(kChain + "/dominoAsset", "Dominoes/Green"), "", "", level,
       kChain + "/dominoAsset: the chain needs Dominoes/Green dominoes, which no production "
                "area of this level makes"},
      {"lesson chain of one slot, from a step longer than the curve", level,
       set(kChain + "/step", 1e30), "", "", level,
       "/objects/9/components/0/dominoChainController: the lesson has the player set 10 "
       "dominoes into the chain ChainRed, which lays out 1 slot"},
      {"lesson chain along a curve of one place", level,
       [](json& j) {
         json& points = j[P("/objects/6/children/0/components/0/points")];
         // Three equal points satisfy the minimum of two points, but the curve has no length, so
         // just one slot fits and the lesson's 10 dominoes cannot be placed.
         points = json::array({points[0], points[0], points[0]});
       },
       "", "", level,
       "/objects/9/components/0/dominoChainController: the lesson has the player set 10 "
       "dominoes into the chain ChainRed, which lays out 1 slot"},
      {"start scene without its controller", "Scenes/Start",
       [](json& j) { j[P("/objects/1/components")] = json::array(); }, "", "", "Scenes/Start",
       "/: expected a StartController, which hands over to the main scene"},
      {"stack size beyond an int", "Prefabs/Player",
       [](json& j) {
         // The component is found by type, though the expected message still fixes its index at 4.
         // The value is one above the largest 32-bit int, and the LL suffix keeps it a whole
         // number in the JSON.
         for (json& c : j["object"]["components"])
           if (c["type"] == "PlayerStackController") c["maxStackSize"] = 2147483648LL;
       },
       "", "", "Prefabs/Player",
       "/object/components/4/maxStackSize: expected a whole number from -2147483648 to 2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the previous case's edit, so that each case differs from the shipped content in one
    // file. The copy recreates the directory just removed.
    fs::remove_all(dir.path());
    fs::copy(DOMINOES_SOURCE_DIR "/assets", dir.path(), fs::copy_options::recursive);
    Edit(c.path, c.edit, c.from, c.to);
    Boot();
    std::vector<std::string> failed;
    // Listening has to start before the frames below run, since a failure raised earlier would not
    // be recorded.
    world().sceneLoadFailed.AddListener(
        [&](const SceneLoadFailure& f) { failed.push_back(f.error); });
    Seconds(3.2f);
    // The / binds tighter than the +, so the message is appended as text, even though it often
    // starts with a slash itself.
    const std::string error = dir / (c.file + ".json: ") + c.message;
    // ElementsAre asks for exactly one entry, so a second error set off by the same damage fails
    // the case as well.
    EXPECT_THAT(Errors(log()), ::testing::ElementsAre(error));
    EXPECT_THAT(failed, ::testing::ElementsAre(error));
    // This looks for the first level whichever file was damaged, so a fault in the start scene,
    // the main scene or a template must keep it from loading too.
    EXPECT_EQ(world().FindScene(level), nullptr);
    // The player waits, out of play, for a level that can be played.
    EXPECT_EQ(Find<Quillfen::ThirdPersonModule::PlayerController>(), nullptr);
  }
}

TEST_F(BadLevelTest, EveryShippedLevelPassesTheChecks) {
  // Levels are taken from 0 up to the first index without a file, so their numbering has to stay
  // without gaps for all of them to be tested.
  for (int i = 0; fs::exists(dir / (Quillfen::LevelModule::LevelScenePath(i) + ".json")); ++i) {
    SCOPED_TRACE(i);
    BootToLevel({{"level", i}, {"onboardstep", 5}});
    EXPECT_THAT(Errors(log()), ::testing::IsEmpty());
    EXPECT_NE(world().FindScene(Quillfen::LevelModule::LevelScenePath(i)), nullptr);
  }
}
