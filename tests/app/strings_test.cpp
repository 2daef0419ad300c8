#include "platform/content/strings.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "game/game.h"
#include "gfx/font.h"
#include "platform/render/text_mesh.h"
#include "platform/scene/world.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "support/temp_dir.h"

using namespace Platform;
using Quillfen::Gfx::Font;

namespace {

constexpr const char* kBox = "SettingsCanvas/Panel/Box/";

// Where code shows a key that the content gives no label of its own.
const std::map<std::string, std::string> kShownByCode = {
    {"upgrade.max", "Canvas/UpgradePanel/Speed/Buy/Price"},
    {"settings.sound.off", std::string(kBox) + "Sound/Label"},
    {"settings.haptics.off", std::string(kBox) + "Haptics/Label"},
};

// A label as the game draws it: a UI text in its box, or a world label with none.
struct Label {
  std::string where;
  std::string key;
  bool bold = true;
  float fontSize = 0;
  bool hasBox = false;
  Vec2 box;
};

std::string PathOf(const GameObject& go) {
  std::string path = go.name();
  for (const GameObject* p = go.parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

// The labels of every scene, the store of templates included (a pop-up is copied from one only
// when a domino pays).
void Collect(const World& world, std::vector<Label>& labels) {
  for (const auto& scene : world.scenes()) {
    for (const GameObject* root : scene->roots()) {
      root->Visit(true, [&](const GameObject& go) {
        if (const Text* text = go.GetComponent<Text>(); text && !text->key.empty()) {
          const Rect box = LocalRectOf(go);
          labels.push_back({PathOf(go),
                            text->key,
                            text->bold,
                            static_cast<float>(text->fontSize),
                            true,
                            {box.width, box.height}});
        }
        // World labels are drawn bold, and float free of any box.
        if (const TextMesh* text = go.GetComponent<TextMesh>(); text && !text->key.empty())
          labels.push_back({PathOf(go), text->key, true, 1, false, {}});
        return true;
      });
    }
  }
}

std::set<std::string> Placeholders(const std::string& entry) {
  std::set<std::string> found;
  for (size_t open = entry.find('{'); open != std::string::npos; open = entry.find('{', open + 1))
    if (const size_t close = entry.find('}', open); close != std::string::npos)
      found.insert(entry.substr(open, close - open + 1));
  return found;
}

class EveryStringTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    font_ = Font::Load(DOMINOES_FONT_DIR, &error);
    ASSERT_TRUE(font_) << error;
  }
  inline static std::optional<Font> font_;
};

}  // namespace

TEST_F(EveryStringTest, EveryStringOfEveryLanguageHasItsGlyphsAndFitsWhereItIsShown) {
  Quillfen::GameOptions options;
  options.assetsDir = DOMINOES_SOURCE_DIR "/assets";
  options.echoLog = false;
  Quillfen::Game game(options);
  // The reference screen: canvas units are pixels.
  std::vector<Label> labels;
  game.Tick(1.0f / 60);
  Collect(game.world(), labels);  // the start scene's
  for (int i = 0; i < 72; ++i) game.Tick(1.0f / 60);
  Collect(game.world(), labels);  // the main scene's, a level's and their templates' copies
  for (const auto& [key, path] : kShownByCode) {
    const GameObject* go = game.world().Find(path);
    ASSERT_TRUE(go) << path;
    const Text* text = go->GetComponent<Text>();
    const Rect box = LocalRectOf(*go);
    labels.push_back(
        {path, key, text->bold, static_cast<float>(text->fontSize), true, {box.width, box.height}});
  }

  Strings& strings = *game.world().Get<Strings>();
  ASSERT_EQ(strings.tables().size(), 3u);
  const Strings::Table& english = strings.tables().front();
  ASSERT_EQ(english.code, "en");
  for (const auto& [key, entry] : english.entries) {
    // The web page's own words, which the browser draws around the canvas (the browser tests
    // look at them).
    if (key.rfind("page.", 0) == 0) continue;
    bool shown = false;
    for (const Label& label : labels) shown |= label.key == key;
    EXPECT_TRUE(shown) << key << " is shown nowhere, so nothing can say whether it fits";
  }
  // Numbers as wide as the game shows them: a level, a count of slots, a price.
  const std::vector<std::string> samples = {"888", "888"};
  for (const Strings::Table& table : strings.tables()) {
    SCOPED_TRACE(table.code);
    ASSERT_TRUE(strings.SetLanguage(table.code));
    std::set<std::string> keys, englishKeys;
    for (const auto& [key, entry] : table.entries) keys.insert(key);
    for (const auto& [key, entry] : english.entries) englishKeys.insert(key);
    EXPECT_EQ(keys, englishKeys) << "every table has the words of every other";
    for (const auto& [key, entry] : table.entries) {
      const auto same = english.entries.find(key);
      const std::string wanted = same == english.entries.end() ? entry : same->second;
      EXPECT_EQ(Placeholders(entry), Placeholders(wanted)) << key;
    }
    for (const Label& label : labels) {
      const std::string text = strings.Get(label.key, samples);
      EXPECT_THAT(font_->Missing(text, label.bold), ::testing::IsEmpty())
          << label.where << " (" << label.key << "): \"" << text << "\" lacks glyphs";
      if (!label.hasBox) continue;
      const Vec2 size = font_->Measure(text, label.bold, label.fontSize);
      EXPECT_LE(size.x, label.box.x)
          << label.where << " (" << label.key << "): \"" << text << "\" runs out of its box";
      EXPECT_LE(size.y, label.box.y) << label.where << " (" << label.key << ")";
    }
  }
}

// The faces are cut to the string tables at build time; the same cut of a table written here
// shows any script as it is written, and keeps the kerning.
TEST_F(EveryStringTest, TextIsUtf8EndToEndThroughTheCutFaces) {
  const TempDir temp;
  const std::filesystem::path dir = temp.path();
  std::filesystem::create_directories(dir / "Strings");
  const std::string title = "DOMINÓ RÜSH ドミノ";
  std::ofstream(dir / "Strings" / "xx.json") << R"({"strings": {"title": ")" << title << R"("}})";
  const std::string command = std::string("'") + DOMINOES_PYTHON + "' '" + DOMINOES_SOURCE_DIR +
                              "/tools/fonts/subset_fonts.py' '" + (dir / "Strings").string() +
                              "' '" + (dir / "fonts").string() + "' " + DOMINOES_FONT_SOURCES;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::string error;
  const auto font = Font::Load((dir / "fonts").string(), &error);
  ASSERT_TRUE(font) << error;

  EXPECT_THAT(font->Missing(title, false), ::testing::IsEmpty());
  EXPECT_THAT(font->Missing(title, true), ::testing::IsEmpty());
  // One quad a character, none a question mark: 13 characters besides the two spaces.
  const auto quads = font->Layout(title, false, 40, {0, 0, 0, 0}, TextAnchor::MiddleLeft);
  EXPECT_EQ(quads.size(), 13u);
  const auto question = font->Layout("?", false, 40, {0, 0, 0, 0}, TextAnchor::MiddleLeft);
  for (const auto& q : quads)
    EXPECT_FALSE(q.uvMin == question.front().uvMin) << "a glyph shows as '?'";
  // The bold face has no Japanese: those glyphs come from the fallback, drawn thicker.
  const auto bold = font->Layout(title, true, 40, {0, 0, 0, 0}, TextAnchor::MiddleLeft);
  ASSERT_EQ(bold.size(), 13u);
  EXPECT_FALSE(bold.front().fauxBold);
  EXPECT_TRUE(bold.back().fauxBold);
  // "AV" sits closer than its two letters apart; across faces nothing is kerned.
  const float av = font->Measure("AV", false, 40).x;
  EXPECT_LT(av, font->Measure("A", false, 40).x + font->Measure("V", false, 40).x - 1);
  EXPECT_EQ(font->Measure("Aド", false, 40).x,
            font->Measure("A", false, 40).x + font->Measure("ド", false, 40).x);
  // A character the cut left out shows as '?'.
  EXPECT_THAT(font->Missing("Ω", false), ::testing::ElementsAre(U'Ω'));
}
