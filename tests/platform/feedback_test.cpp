/*
 * Checks the path of a feedback from its player to the world's FeedbackLog: PlayFeedbacks adds a
 * record with time, place and a copy of the player's list, and listeners of onPlay receive it.
 * Further tests cover the limit on kept records, a world that has no such log, and feedback lists
 * read from JSON. The fixture builds objects straight from JSON text, without files, so a content
 * error reaches the test as an exception.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/content/asset_database.h"
#include "platform/feedback/feedback_log.h"
#include "platform/feedback/feedback_player.h"
#include "platform/log/log.h"
#include "platform/render/presentation_types.h"
#include "platform/scene/world.h"

namespace Platform {
namespace {

using ::testing::HasSubstr;

class FeedbackTest : public ::testing::Test {
 protected:
  FeedbackTest() {
    world.CreateScene("Test");
    RegisterPresentationTypes(types);
  }

  FeedbackPlayer& MakePlayer(Vec3 position) {
    GameObject& go = world.CreateObject("Player");
    go.transform().SetPosition(position);
    return go.AddComponent<FeedbackPlayer>();
  }
  // One object from content, as a scene file would describe it.
  GameObject& Build(const std::string& text) {
    // The file name and the pointer /object given here become the start of error messages, as in
    // test.json: /object/components/0. A ContentError is not caught, so it passes to the calling
    // test.
    LoadContext ctx(world, assets, "test.json");
    GameObject& go = assets.BuildObject(nlohmann::json::parse(text), ctx, "/object",
                                        world.activeScene(), nullptr);
    ctx.ResolveDeferred();
    return go;
  }

  // The world uses log, and its database uses types, so both are declared first and outlive it.
  // The two references below are to subsystems added to that world.
  Log log;
  TypeRegistry types;
  World world{WorldContext{&log}};
  AssetDatabase& assets = world.AddSubsystem<AssetDatabase>(world, types, "assets");
  FeedbackLog& feedbackLog = world.AddSubsystem<FeedbackLog>();
};

TEST_F(FeedbackTest, APlayIsRecordedWithItsTimePlaceAndACopyOfTheList) {
  FeedbackPlayer& player = MakePlayer({1, 2, 3});
  player.feedbacks = {{FeedbackKind::Sound, "pop", 1, 0.1f},
                      {FeedbackKind::Shake, "small", 0.5f, 0.3f}};
  std::vector<std::string> heard;
  feedbackLog.onPlay.AddListener([&heard](const FeedbackPlay& play) {
    heard.push_back(play.feedbacks.empty() ? "-" : play.feedbacks[0].name);
  });
  // Three ticks of 0.25 make 0.75, a sum that binary floating point holds exactly.
  for (int i = 0; i < 3; ++i) world.Tick(0.25f);
  player.PlayFeedbacks();

  ASSERT_EQ(feedbackLog.plays().size(), 1u);
  const FeedbackPlay& play = feedbackLog.plays().back();
  EXPECT_DOUBLE_EQ(play.time, 0.75);
  EXPECT_EQ(play.position, (Vec3{1, 2, 3}));
  EXPECT_EQ(play.player, &player);
  ASSERT_EQ(play.feedbacks.size(), 2u);
  EXPECT_EQ(play.feedbacks[1].kind, FeedbackKind::Shake);
  EXPECT_FLOAT_EQ(play.feedbacks[1].intensity, 0.5f);
  EXPECT_EQ(heard, std::vector<std::string>{"pop"});

  // The record's player is a reference that empties when the object is destroyed, while the list
  // was copied at the time of the play and keeps its entries.
  world.DestroyImmediate(player.gameObject());
  EXPECT_FALSE(feedbackLog.plays().back().player);
  EXPECT_EQ(feedbackLog.plays().back().feedbacks[0].name, "pop") << "the record outlives it";
}

TEST_F(FeedbackTest, AListenerMayPlayAnotherFeedback) {
  FeedbackPlayer& first = MakePlayer({1, 0, 0});
  FeedbackPlayer& echo = MakePlayer({2, 0, 0});
  std::vector<float> seen;
  feedbackLog.onPlay.AddListener([&](const FeedbackPlay& play) {
    seen.push_back(play.position.x);
    // The echo's play calls this same listener again, inside the first call. Testing for the first
    // player ends the chain there: the echo's own play records 2 and starts nothing more.
    if (play.player == &first) echo.PlayFeedbacks();
  });
  first.PlayFeedbacks();
  EXPECT_EQ(seen, (std::vector<float>{1, 2}));
  EXPECT_EQ(feedbackLog.playCount(), 2);
}

TEST_F(FeedbackTest, TheLogKeepsTheLatestPlaysAndCountsThemAll) {
  FeedbackPlayer& player = MakePlayer({});
  // Ten plays more than the log keeps, each at its own x. Plays 0 to 9 drop out, so the oldest one
  // left stands at x = 10 and the newest at total - 1, while playCount still includes the dropped
  // ones.
  const int total = static_cast<int>(FeedbackLog::kKept) + 10;
  for (int i = 0; i < total; ++i) {
    player.transform().SetPosition({static_cast<float>(i), 0, 0});
    player.PlayFeedbacks();
  }
  EXPECT_EQ(feedbackLog.playCount(), total);
  ASSERT_EQ(feedbackLog.plays().size(), FeedbackLog::kKept);
  EXPECT_EQ(feedbackLog.plays().front().position.x, 10);
  EXPECT_EQ(feedbackLog.plays().back().position.x, total - 1);
}

// Does without the fixture, which would add a FeedbackLog. Playing must then pass quietly, with
// nothing to record into.
TEST(FeedbackWithoutLogTest, APlayInAWorldWithoutALogDoesNothing) {
  Log log;
  World world{WorldContext{&log}};
  world.CreateScene("Test");
  world.CreateObject("Player").AddComponent<FeedbackPlayer>().PlayFeedbacks();
  EXPECT_EQ(world.Get<FeedbackLog>(), nullptr);
}

TEST_F(FeedbackTest, TheListComesFromContentWithDefaultsForWhatIsLeftOut) {
  GameObject& go = Build(R"({"name": "Drop", "components": [{"type": "FeedbackPlayer",
    "feedbacks": [{"kind": "Haptic", "name": "tick", "intensity": 0.5, "duration": 0.05},
                  {"kind": "ScalePunch"}]}]})");
  const std::vector<Feedback>& list = go.GetComponent<FeedbackPlayer>()->feedbacks;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].kind, FeedbackKind::Haptic);
  EXPECT_EQ(list[0].name, "tick");
  EXPECT_FLOAT_EQ(list[0].intensity, 0.5f);
  EXPECT_FLOAT_EQ(list[0].duration, 0.05f);
  EXPECT_EQ(list[1].kind, FeedbackKind::ScalePunch);
  // Compares with a fresh Feedback instead of fixed numbers, so the test still holds if the
  // defaults change.
  EXPECT_FLOAT_EQ(list[1].intensity, Feedback{}.intensity);
  EXPECT_FLOAT_EQ(list[1].duration, Feedback{}.duration);
}

TEST_F(FeedbackTest, BadEntriesNameTheirPlaceAndWhatWasExpected) {
  struct Case {
    const char* entry;
    const char* message;
  };
  // Each message is matched as a part of the full text, so the first can stop at "Sound" although
  // the list of kinds goes on. The last entry is a bare string where an object is expected, so its
  // pointer ends at the entry itself.
  const Case cases[] = {
      {R"({"kind": "Boom"})", "/feedbacks/0/kind: expected one of \"Sound\""},
      {R"({"kind": "Sound", "volume": 1})", "/feedbacks/0/volume: unknown key"},
      {R"({"kind": "Sound", "intensity": "loud"})", "/feedbacks/0/intensity: expected a number"},
      {R"("Sound")", "/feedbacks/0: expected {"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    const std::string text = std::string(R"({"components": [{"type": "FeedbackPlayer",
      "feedbacks": [)") + c.entry +
                             "]}]}";
    try {
      Build(text);
      ADD_FAILURE() << "loaded";
    } catch (const ContentError& e) {
      EXPECT_THAT(e.what(), HasSubstr(std::string("test.json: /object/components/0") + c.message));
    }
  }
}

}  // namespace
}  // namespace Platform
