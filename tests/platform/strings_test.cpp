/*
 * Checks how string tables become the words on labels: filling placeholders, falling back between
 * languages, relabelling when the language changes, and reporting tables that cannot be used.
 * StringsFolder writes JSON tables into a temporary folder, and Boot then adds the asset database
 * and the Strings subsystem that read them, so a test has to write its files before it calls Boot.
 * Errors gathers the error lines logged by that world, which lets a test ask for a certain message
 * or for silence.
 */
#include "platform/content/strings.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "platform/content/asset_database.h"
#include "platform/log/log.h"
#include "platform/render/presentation_types.h"
#include "platform/render/text_mesh.h"
#include "platform/scene/world.h"
#include "platform/ui/text.h"
#include "support/temp_dir.h"

namespace Platform {
namespace {

using ::testing::HasSubstr;

// A content folder with two string tables, and a world to read it.
struct StringsFolder {
  // The language listed first, en, is the one in use after Boot and the one others fall back to.
  // The de table leaves out only.en so that a test can see that fallback.
  StringsFolder() {
    RegisterPresentationTypes(types);
    Write("Languages", R"(["en", "de"])");
    Write("en", R"({"strings": {"hello": "Hello {0}", "bye": "Bye", "only.en": "Only"}})");
    Write("de", R"({"strings": {"hello": "Grüß dich, {0}", "bye": "Tschüs"}})");
  }
  // Opening the stream empties an existing file, so writing a name again replaces the table the
  // constructor wrote. The stream is a temporary that closes at the end of its statement, so the
  // text is in the file when this returns.
  void Write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(dir.path() + "/Strings");
    std::ofstream(dir.path() + "/Strings/" + name + ".json") << text;
  }
  Strings& Boot() {
    auto& assets = world.AddSubsystem<AssetDatabase>(world, types, dir.path());
    return world.AddSubsystem<Strings>(world, assets);
  }
  std::string Errors() const {
    std::string all;
    for (const Log::Line& line : log.Lines())
      if (line.level == Log::Level::Error) all += line.text + "\n";
    return all;
  }

  // The world comes last so that it is destroyed first, while the log, the type registry and the
  // folder its subsystems were given still exist.
  TempDir dir;
  Log log{false};
  TypeRegistry types;
  World world{WorldContext{&log, nullptr, nullptr, nullptr}};
};

class StringsTest : public ::testing::Test, protected StringsFolder {};

// Placeholders go by index, not by position: "{1} of {0}" with 5 and 3 gives "3 of 5". An index
// with no argument, such as {1} when only one is given, stays in the text.
TEST(StringsFill, PlaceholdersTakeTheirArgumentsAndAnythingElseStaysAsWritten) {
  const struct {
    const char* entry;
    std::vector<std::string> args;
    const char* filled;
  } cases[] = {
      {"Level {0}", {"3"}, "Level 3"},
      {"{1} of {0}", {"5", "3"}, "3 of 5"},
      {"{0}{0}", {"ab"}, "abab"},
      {"{0} and {1}", {"x"}, "x and {1}"},
      {"{}{x}{-1}{123}", {"a"}, "{}{x}{-1}{123}"},
      {"open { and } close", {}, "open { and } close"},
      {"trailing {0", {"a"}, "trailing {0"},
      {"ドミノ {0}", {"8"}, "ドミノ 8"},
      {"", {"a"}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Strings::Fill(c.entry, c.args), c.filled) << c.entry;
}

TEST_F(StringsTest, ALanguageShowsItsOwnWordsThenTheFirstTablesThenTheKey) {
  Strings& strings = Boot();
  EXPECT_EQ(strings.language(), "en");
  ASSERT_TRUE(strings.SetLanguage("de"));
  EXPECT_EQ(strings.Get("hello", {"Ana"}), "Grüß dich, Ana");
  EXPECT_EQ(strings.Get("only.en"), "Only");
  EXPECT_EQ(strings.Get("no.such.key"), "no.such.key");
  // A refused language leaves de in use and logs no error, as the next checks confirm.
  EXPECT_FALSE(strings.SetLanguage("fr"));
  EXPECT_FALSE(strings.SetLanguage("../en"));
  EXPECT_EQ(strings.language(), "de");
  EXPECT_EQ(Errors(), "");
}

TEST_F(StringsTest, ChangingTheLanguageRelabelsEveryLabelHiddenOrShown) {
  Strings& strings = Boot();
  world.CreateScene("Test");
  GameObject& shown = world.CreateObject("Shown");
  Text& greeting = shown.AddComponent<Text>();
  greeting.Show("hello", {"Ana"});
  GameObject& hidden = world.CreateObject("Hidden");
  hidden.SetActive(false);
  TextMesh& sign = hidden.AddComponent<TextMesh>();
  // Only the key is set here, on an inactive object, so the text checked below can come only from
  // the language change.
  sign.key = "bye";
  Text& plain = world.CreateObject("Plain").AddComponent<Text>();
  plain.text = "42";
  EXPECT_EQ(greeting.text, "Hello Ana");

  strings.SetLanguage("de");
  EXPECT_EQ(greeting.text, "Grüß dich, Ana");
  EXPECT_EQ(sign.text, "Tschüs");
  EXPECT_EQ(plain.text, "42") << "a label without a key keeps its text";
}

TEST_F(StringsTest, ABadTableIsNamedWithItsPlaceAndLeftOut) {
  // Places inside a table are JSON pointers: "/" in a key is written ~1 and "~" is written ~0, so
  // a/b~ becomes a~1b~0, and /1 is the second item of a list. Parse errors count columns from 1 in
  // bytes: the two bytes of ü put the last digit of 1e400 at column 45.
  const struct {
    const char* file;
    const char* text;
    const char* error;
  } cases[] = {
      {"de", R"({"strings": {"bye": 3}})", "Strings/de.json: /strings/bye: expected a string"},
      {"de", R"({"strings": {"a/b~": []}})", "Strings/de.json: /strings/a~1b~0: expected a string"},
      {"de", R"({"words": {}})", "Strings/de.json: /strings: expected an object of strings"},
      {"de", R"({"strings": {"bye": "Tsch)", "Strings/de.json: parse error at line 1"},
      {"de", "{\"strings\": {\"bye\": \"\xff\"}}", "Strings/de.json: parse error"},
      {"de", R"({"strings": {"bye": "Tschüs"}, "size": 1e400})",
       "Strings/de.json: parse error at line 1, column 45: number overflow parsing '1e400'"},
      {"Languages", R"(["en", -1e400])",
       "Strings/Languages.json: parse error at line 1, column 13: number overflow parsing "
       "'-1e400'"},
      {"Languages", R"(["en", "../../etc"])",
       "Strings/Languages.json: /1: expected a language code of lower-case letters"},
      {"Languages", R"([])", "Strings/Languages.json: /: expected a list of language codes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case needs its own folder, world and log, or the errors of an earlier case could
    // satisfy this one.
    StringsFolder fresh;
    fresh.Write(c.file, c.text);
    Strings& strings = fresh.Boot();
    EXPECT_THAT(fresh.Errors(), HasSubstr(c.error));
    EXPECT_FALSE(strings.Has("de"));
    // What loaded still serves; with nothing loaded, labels show their keys.
    EXPECT_EQ(strings.Get("bye"), strings.Has("en") ? "Bye" : "bye");
  }
}

}  // namespace
}  // namespace Platform
