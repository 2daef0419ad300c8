/*
 * Breaks copies of the game's levels one fault at a time and checks that the validator names it,
 * both by calling ValidateLevel and through the dominoes command line. The direct tests edit a
 * level's JSON and look for the expected message in the joined report; the command line tests
 * judge exit status and output. Places such as /objects/7 follow the order of objects in the level
 * files, so reordering a level there means updating the expected texts here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "app/level_validator.h"
#include "support/run_dominoes.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;
using Quillfen::App::LevelReport;
using Quillfen::App::ValidateLevel;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// A copy of the game's content to break.
class ContentCopy {
 public:
  ContentCopy() {
    fs::copy(DOMINOES_SOURCE_DIR "/assets", dir_.path(), fs::copy_options::recursive);
  }
  const std::string& path() const { return dir_.path(); }
  std::string Level(int n) const { return dir_ / ("Scenes/Levels/" + std::to_string(n) + ".json"); }
  // Lets `change` alter the parsed level in place, then writes it back. The reading stream is a
  // temporary that closes at the end of its statement, before the file is opened again and
  // truncated. It is const because only files on disk change, not this object.
  void Edit(int level, const std::function<void(json&)>& change) const {
    json doc;
    std::ifstream(Level(level)) >> doc;
    change(doc);
    std::ofstream(Level(level)) << doc.dump(1);
  }

 private:
  TempDir dir_{"dominoes-content"};
};

// Looks through the top-level objects only and returns the first match; children are reached by
// index from there. The result refers into `doc`, so changing it changes the document. A name that
// is not found throws, which gtest reports as a failure of the test.
json& Named(json& doc, const std::string& name) {
  for (json& o : doc["objects"])
    if (o.value("name", "") == name) return o;
  throw std::runtime_error("no object " + name);
}

// One problem a line, so a test can find its message anywhere in the report, whatever else the
// same edit has upset.
std::string Problems(const LevelReport& report) {
  std::string out;
  for (const auto& p : report.problems) out += p.Format() + "\n";
  return out;
}

}  // namespace

TEST(LevelValidatorTest, EachCheckNamesTheFileThePlaceAndTheFault) {
  struct Case {
    const char* name;
    int level;
    std::function<void(json&)> change;
    // Matched as a substring, so it may stop early: the missing assets' texts end at the colon,
    // before the reason.
    const char* expected;  // after the level file's name
  };
  const Case cases[] = {
      {"a gap the topple cannot cross", 1,
       [](json& d) { Named(d, "ChainRed")["components"][0]["step"] = 1.4; },
       "/objects/7/components/0 (ChainRed): the finale leaves 6 of its 8 dominoes standing; "
       "the topple stops before domino 6"},
      {"a chain behind the walls, on the ground's edge", 1,
       [](json& d) {
         // Slot 1 lies about 0.34 to the left of its chain's position, so 9.9 puts it at 9.56.
         // That is still on the ground, so the level loads and the check for reachable slots is
         // the one to speak; the next case moves the chain far enough for the loading itself to
         // refuse it.
         Named(d, "ChainBlue")["transform"]["position"] = {9.9, 0, -4};
       },
       "/objects/8/children/0/components/0/points (ChainBlue/Curve): slot 1 at (9.56, -3.50) "
       "cannot be reached "
       "by the character from its start (0.00, -7.00) (and 17 more slots of this chain)"},
      {"a chain off the ground, refused by the loading", 1,
       [](json& d) {
         Named(d, "ChainBlue")["transform"]["position"] = {14, 0, -4};
       },
       "/objects/8/components/0 (ChainBlue): slot 1 of the chain ChainBlue would stand at "
       "(13.6623, 0, -3.49596), off the level's ground, where the character never comes"},
      {"a kind no area makes", 1,
       [](json& d) { Named(d, "ChainBlue")["components"][0]["dominoAsset"] = "Dominoes/Green"; },
       "/objects/8/components/0/dominoAsset (ChainBlue): the chain needs Dominoes/Green "
       "dominoes, which no production area of this level makes"},
      {"a lesson chain too short", 0,
       [](json& d) {
         // Pulling the last two points in to 1.5 and 3.0 shortens the curve until it holds 5
         // slots, half of what the lesson asks for.
         json& points = Named(d, "ChainRed")["children"][0]["components"][0]["points"];
         points[1]["position"] = {0, 1.5, 0};
         points[2]["position"] = {0, 3.0, 0};
       },
       "/objects/9/components/0/dominoChainController (OnBoarding): the lesson has the player "
       "set 10 dominoes into the chain ChainRed, which lays out 5 slots"},
      {"a lesson arrow missing", 0,
       [](json& d) {
         json& children = Named(d, "ChainRed")["children"];
         children.erase(children.size() - 1);
       },
       "/objects/6 (ChainRed): the lesson needs 2 guide arrows here"},
      {"an area on a chain", 1,
       [](json& d) {
         // The area is what moves, yet the fault is filed under the curve of the chain it now
         // touches.
         Named(d, "AreaBlue")["transform"]["position"] = {3, 0, -1};
       },
       "/objects/8/children/0/components/0/points (ChainBlue/Curve): slot 1 at (2.66, -3.50) is on "
       "or next to "
       "the area AreaBlue"},
      {"two chains on each other", 1,
       [](json& d) {
         // Blue's slot 1 moves to about x = -2.84, next to red's at -2.66: that is the 0.18 in the
         // message.
         Named(d, "ChainBlue")["transform"]["position"] = {-2.5, 0, -4};
       },
       "/objects/7/children/0/components/0/points (ChainRed/Curve): slot 1 at (-2.66, -3.50) is "
       "0.18 from slot 1 "
       "of ChainBlue; keep chains 1.2 apart"},
      {"an area in a wall", 1,
       [](json& d) {
         Named(d, "UpgradeArea")["transform"]["position"] = {0, 0, 11.5};
       },
       "/objects/9 (UpgradeArea): the area at (0.00, 11.50) overlaps the wall Walls/WallN"},
      {"a negative step", 1, [](json& d) { Named(d, "ChainRed")["components"][0]["step"] = -1; },
       "/objects/7/components/0/step (ChainRed): expected a number of at least 0.05"},
      {"a negative size", 1,
       [](json& d) {
         // Only the middle number is out of range, so the place has to end in its index, 1.
         Named(d, "AreaRed")["components"][0]["size"] = {3, -2, 3};
       },
       "/objects/5/components/0/size/1 (AreaRed): expected a number from 0 to 1000"},
      {"a missing template", 1,
       [](json& d) {
         Named(d, "ChainRed")["children"][1]["children"][0]["prefab"] = "Prefabs/Dominoe";
       },
       "/objects/7/children/1/children/0/prefab (ChainRed/HandPlaced/Trigger): no template "
       "Prefabs/Dominoe: "},
      {"a missing material", 1,
       [](json& d) {
         Named(d, "Walls")["children"][1]["children"][0]["components"][0]["material"] =
             "Materials/Brick";
       },
       "/objects/1/children/1/children/0/components/0/material (Walls/WallS/Mesh): no asset "
       "Materials/Brick: "},
      {"a missing kind", 1,
       [](json& d) { Named(d, "AreaBlue")["components"][2]["dominoAsset"] = "Dominoes/Purple"; },
       "/objects/6/components/2/dominoAsset (AreaBlue): no asset Dominoes/Purple: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new copy for each case, so that one case's fault cannot turn up in the next one's report.
    ContentCopy content;
    content.Edit(c.level, c.change);
    const LevelReport report =
        ValidateLevel(content.path(), "Scenes/Levels/" + std::to_string(c.level));
    EXPECT_THAT(Problems(report), HasSubstr(content.Level(c.level) + ": " + c.expected));
  }
}

TEST(LevelValidatorTest, NaNIsRefusedWhereItStands) {
  ContentCopy content;
  std::ifstream in(content.Level(1));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Done on the text because a NaN cannot pass through Edit: the JSON library writes it as null.
  // The 11 is the length of the text searched for, quotes included. Should the level no longer
  // hold that text, replace throws, since find then gives npos.
  text.replace(text.find("\"step\": 0.6"), 11, "\"step\": NaN");
  std::ofstream(content.Level(1)) << text;
  const LevelReport report = ValidateLevel(content.path(), "Scenes/Levels/1");
  EXPECT_THAT(Problems(report), HasSubstr(content.Level(1) + ": parse error at line"));
}

// The exit status is 0 when the levels asked for pass, 1 when one of them has a problem and 2 when
// an argument makes no sense.
TEST(LevelToolsCliTest, ValidateChecksEveryLevelOfTheGameAndFailsOnABrokenOne) {
  const Outcome all = Dominoes("--validate");
  EXPECT_EQ(all.status, 0) << all.output;
  EXPECT_THAT(all.output, HasSubstr("Scenes/Levels/0: ok: 1 chains, 12 slots"));
  EXPECT_THAT(all.output, Not(HasSubstr("problem")));

  ContentCopy content;
  content.Edit(2, [](json& d) { Named(d, "ChainBlue")["components"][0]["step"] = 1.6; });
  // A bare number and a scene name are both taken, and the good level is still reported as ok in a
  // run that fails.
  const Outcome broken = Dominoes("--validate 1 Scenes/Levels/2 --assets " + content.path());
  EXPECT_EQ(broken.status, 1) << broken.output;
  EXPECT_THAT(broken.output, HasSubstr("Scenes/Levels/1: ok"));
  EXPECT_THAT(broken.output, HasSubstr("Scenes/Levels/2: 1 problem\n  " + content.Level(2)));

  const Outcome bad = Dominoes("--validate first");
  EXPECT_EQ(bad.status, 2) << bad.output;
  EXPECT_THAT(bad.output, HasSubstr("expected a level number or a level scene"));
}

TEST(LevelToolsCliTest, LevelPlaysOneLevelOnACopyOfTheProgressAndLeavesTheSaveAlone) {
  TempDir data("dominoes-person");
  const std::string dir = " --data-dir " + data.path();
  // A first run leaves a save in the data directory; its printout is what the last --print-save is
  // held against.
  ASSERT_EQ(Dominoes("--headless --frames 90" + dir).status, 0);
  const Outcome before = Dominoes("--print-save" + dir);
  ASSERT_THAT(before.output, HasSubstr("level=0\n"));

  const Outcome copy = Dominoes("--level 3 --headless --bot --frames 120" + dir);
  EXPECT_EQ(copy.status, 0) << copy.output;
  // The person's coins come along; the level is the one asked for.
  EXPECT_THAT(copy.output, HasSubstr("saved progress at the start: hardCurrency=0 level=3\n"));
  EXPECT_THAT(copy.output, HasSubstr("Scene Loaded :  Scenes/Levels/3"));

  const Outcome fresh = Dominoes("--level 2 --fresh --headless --bot --frames 120");
  EXPECT_EQ(fresh.status, 0) << fresh.output;
  // Nothing stands between the colon and the level, so a fresh start brings no hardCurrency along,
  // unlike the copied progress above.
  EXPECT_THAT(fresh.output, HasSubstr("saved progress at the start: level=2\n"));
  EXPECT_THAT(fresh.output, HasSubstr("Scene Loaded :  Scenes/Levels/2"));

  EXPECT_EQ(Dominoes("--print-save" + dir).output, before.output);

  const Outcome missing = Dominoes("--level 99 --headless --frames 10" + dir);
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.output, HasSubstr("--level 99: there is no level 99"));
  // Together with a data directory, --fresh is turned down with 2, the status of a bad command
  // line, not the 1 of a missing level.
  EXPECT_EQ(Dominoes("--level 1 --fresh" + dir).status, 2);
}

TEST(LevelToolsCliTest, LevelPlaysADraftPastTheLastLevelAsItIsNamed) {
  ContentCopy content;
  // Level 2 under a new number: its content is known to load, so the run tests only the number.
  // The log has to name 8, which shows that it was not wrapped round to an existing level.
  fs::copy_file(content.Level(2), content.Level(8));
  const Outcome run =
      Dominoes("--level 8 --fresh --headless --frames 120 --assets " + content.path());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("Scene Loaded :  Scenes/Levels/8"));
}
