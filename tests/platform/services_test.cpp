/*
 * Checks the simulated services and the event log they write to, the build settings loader and the
 * device id. A service call records one JSON object in the EventLog it shares with the others,
 * which keeps it in memory and, given a path, adds it as a line to a file. Tests compare these
 * objects whole, so a field too many fails like one too few. The file based tests work in a
 * TempDir, and what goes wrong with a file is expected as a line in a Log, not as an exception.
 */
#include "platform/services/services.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/services/build_settings.h"
#include "platform/services/event_log.h"
#include "support/temp_dir.h"

namespace Platform {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The newline that ends the last record does not produce an extra empty line, so the number of
// lines is the number of records.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// can be read at once.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Shaped like a real key; clearly not one.
const std::string kSdkKey = "TESTKEY_" + std::string(70, 'q') + "_12345_Z";
const std::string kAndroidToken = "tok3nAndr01d";

TEST(Services, RecordEveryCallInOrderInMemoryAndAsJsonLinesWithoutSecrets) {
  TempDir dir;
  const std::string path = dir / "events.jsonl";
  Log debugLog;
  std::vector<json> earlier;
  {
    // This scope ends the first run before the second opens the same path, so the file then holds
    // lines that the second run must keep.
    Services services(path, &debugLog);
    services.publisher.GameStarted();
    earlier = services.log.Events();
  }

  Services services(path, &debugLog);
  // The first callback runs within Initialize, after the call has been recorded, which is why
  // ActivateApp is the second event.
  services.social.Initialize([&] { services.social.ActivateApp(); }, [](bool) {});
  // The event tells just that a key was set and its length, here 8 + 70 + 8 = 86.
  services.ads.SetSdkKey(kSdkKey);
  services.ads.SetUserId("0123abcd");
  services.ads.SetVerboseLogging(true);
  services.ads.Initialize({});
  services.analytics.Initialize();
  services.attribution.Start({kAndroidToken, "production", true, "Info", true});
  services.publisher.LevelStarted(0, 1);
  services.analytics.ProgressionEvent(ProgressionStatus::Start, "Level0");
  services.analytics.ProgressionEvent(ProgressionStatus::Fail, "Level0");
  services.analytics.ProgressionEvent(ProgressionStatus::Complete, "Level0");
  // The score is not given and so is missing from the event, while the reward of 40 is there.
  services.publisher.LevelCompleted(0, 1, std::nullopt, 40, json{{"dominoes", 40}});

  const std::vector<json> expected = {
      {{"service", "Social"}, {"call", "Initialize"}, {"initialized", true}},
      {{"service", "Social"}, {"call", "ActivateApp"}},
      {{"service", "AdsMediation"}, {"call", "SetSdkKey"}, {"keySet", true}, {"length", 86}},
      {{"service", "AdsMediation"}, {"call", "SetUserId"}, {"userId", "0123abcd"}},
      {{"service", "AdsMediation"}, {"call", "SetVerboseLogging"}, {"enabled", true}},
      {{"service", "AdsMediation"}, {"call", "Initialize"}, {"adUnitIds", json::array()}},
      {{"service", "GameAnalytics"}, {"call", "Initialize"}},
      {{"service", "Attribution"},
       {"call", "Start"},
       {"appTokenSet", true},
       {"appTokenLength", kAndroidToken.size()},
       {"environment", "production"},
       {"allowSuppressLogs", true},
       {"logLevel", "Info"},
       {"sendInBackground", true}},
      {{"service", "PublisherKit"}, {"call", "LevelStarted"}, {"level", 0}, {"attempt", 1}},
      {{"service", "GameAnalytics"},
       {"call", "ProgressionEvent"},
       {"status", "Start"},
       {"name", "Level0"}},
      {{"service", "GameAnalytics"},
       {"call", "ProgressionEvent"},
       {"status", "Fail"},
       {"name", "Level0"}},
      {{"service", "GameAnalytics"},
       {"call", "ProgressionEvent"},
       {"status", "Complete"},
       {"name", "Level0"}},
      {{"service", "PublisherKit"},
       {"call", "LevelCompleted"},
       {"level", 0},
       {"attempt", 1},
       {"reward", 40},
       {"data", {{"dominoes", 40}}}},
  };
  // Events holds this run alone; the call from the earlier run is found in the file but not in
  // memory.
  EXPECT_EQ(services.log.Events(), expected);
  EXPECT_EQ(services.log.Count("GameAnalytics", "ProgressionEvent"), 3);
  EXPECT_EQ(services.log.Count("Social", "Initialize"), 1);
  EXPECT_EQ(services.log.Count("Social", "Missing"), 0);
  ASSERT_NE(services.log.Find("AdsMediation", "SetUserId"), nullptr);
  EXPECT_EQ(*services.log.Find("AdsMediation", "SetUserId"), expected[3]);
  // Service names must match in full: "Ads" does not find "AdsMediation".
  EXPECT_EQ(services.log.Find("Ads", "SetUserId"), nullptr);
  // The key and the token are kept in memory unshortened; the limit applies to what gets recorded.
  EXPECT_EQ(services.ads.sdkKey(), kSdkKey);
  EXPECT_EQ(services.attribution.config().appToken, kAndroidToken);

  // The file holds the earlier run, then this one, one object a line.
  std::vector<json> all = earlier;
  all.insert(all.end(), expected.begin(), expected.end());
  const std::vector<std::string> lines = ReadLines(path);
  // Stops the test on a difference, since the loop uses one index for both lists.
  ASSERT_EQ(lines.size(), all.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(json::parse(lines[i]), all[i]) << lines[i];
    // Comparing parsed objects ignores the order of keys, so the text is checked too. The default
    // json type sorts its keys, which would put "call" ahead of "service".
    EXPECT_EQ(lines[i].rfind(R"({"service":)", 0), 0u) << lines[i];
  }
  const std::string file = ReadFile(path);
  // Searches the raw text of the whole file, so the values would be found under any key.
  EXPECT_EQ(file.find(kSdkKey), std::string::npos);
  EXPECT_EQ(file.find(kAndroidToken), std::string::npos);
  EXPECT_TRUE(debugLog.Lines().empty());
}

TEST(Services, PublisherKitLeavesOutWhatIsNotGiven) {
  struct Case {
    std::function<void(PublisherKit&)> call;
    json expected;
  };
  const Case cases[] = {
      {[](PublisherKit& p) { p.LevelFailed(2, 3); },
       {{"service", "PublisherKit"}, {"call", "LevelFailed"}, {"level", 2}, {"attempt", 3}}},
      {[](PublisherKit& p) {
         // A score of 0 is a value that was given and must be written, unlike the missing score in
         // the case before.
         p.LevelFailed(2, 3, 0, json{{"why", "stuck"}});
       },
       {{"service", "PublisherKit"},
        {"call", "LevelFailed"},
        {"level", 2},
        {"attempt", 3},
        {"score", 0},
        {"data", {{"why", "stuck"}}}}},
      {[](PublisherKit& p) { p.LevelStarted(5, 1, 12); },
       {{"service", "PublisherKit"},
        {"call", "LevelStarted"},
        {"level", 5},
        {"attempt", 1},
        {"score", 12}}},
      {[](PublisherKit& p) { p.LevelCompleted(5, 2, -1, 0); },
       {{"service", "PublisherKit"},
        {"call", "LevelCompleted"},
        {"level", 5},
        {"attempt", 2},
        {"score", -1},
        {"reward", 0}}},
  };
  // A fresh log per case, so the call under test is the only event and stands at index 0.
  for (const Case& c : cases) {
    EventLog events;
    PublisherKit publisher(events);
    c.call(publisher);
    ASSERT_EQ(events.Events().size(), 1u);
    EXPECT_EQ(events.Events()[0], c.expected);
  }
}

TEST(Services, SocialSimulationCompletesAtOnceAndRelaysShowAndHide) {
  for (bool fail : {false, true}) {
    SCOPED_TRACE(fail ? "failing" : "succeeding");
    EventLog events;
    Social social(events);
    // Has to be set before Initialize, which settles the result before it returns.
    social.SetFailInitialization(fail);
    std::vector<std::string> seen;
    // The first callback runs on failure too, so a caller learns the outcome from IsInitialized
    // and not from being called.
    social.Initialize(
        [&] { seen.push_back(social.IsInitialized() ? "initialized" : "not initialized"); },
        [&](bool shown) { seen.push_back(shown ? "shown" : "hidden"); });
    EXPECT_EQ(seen, std::vector<std::string>{fail ? "not initialized" : "initialized"});
    EXPECT_EQ(social.IsInitialized(), !fail);

    social.SimulateHide(false);
    social.SimulateHide(true);
    // One entry from Initialize and one from each of the two simulated calls; the flag arrives
    // unchanged, false as "hidden" and true as "shown".
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], "hidden");
    EXPECT_EQ(seen[2], "shown");
  }

  EventLog events;
  Social social(events);
  social.SetAlreadyInitialized(true);
  EXPECT_TRUE(social.IsInitialized());
  social.SimulateHide(false);  // no callback yet: nothing to call
  // A callback that hands the SDK a new one while it runs.
  int calls = 0;
  // The callback replaces itself while it runs, so the function being called must survive the
  // change. Passing no first callback is allowed as well.
  social.Initialize(nullptr, [&](bool) {
    ++calls;
    social.Initialize(nullptr, [&](bool) { calls += 10; });
  });
  social.SimulateHide(true);
  social.SimulateHide(true);
  // The first call adds 1 and installs the replacement, the second adds 10. Had the old callback
  // stayed, the sum would be 2.
  EXPECT_EQ(calls, 11);
}

TEST(EventLog, NeverThrowsOrDropsArgumentsAndWorksWithoutAFile) {
  TempDir dir;
  {
    EventLog events(dir / "events.jsonl");
    GameAnalytics analytics(events);
    // Ends in two bytes that are not valid UTF-8, on which the JSON library throws by default when
    // writing text.
    analytics.ProgressionEvent(ProgressionStatus::Complete, "Level\xff\xfe");
    const std::vector<std::string> lines = ReadLines(dir / "events.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    // Each bad byte becomes one U+FFFD, which is EF BF BD in UTF-8, so the event is kept and its
    // line can be parsed.
    EXPECT_EQ(json::parse(lines[0])["name"], "Level\xEF\xBF\xBD\xEF\xBF\xBD");
  }
  {
    EventLog events;
    events.Record("GameAnalytics", "Initialize", {});
    // Arguments that are not an object have no names to merge into the event, so they are kept
    // under "args".
    events.Record("Custom", "Call", json::array({1, 2}));
    EXPECT_EQ(events.Events()[0], (json{{"service", "GameAnalytics"}, {"call", "Initialize"}}));
    EXPECT_EQ(events.Events()[1],
              (json{{"service", "Custom"}, {"call", "Call"}, {"args", json::array({1, 2})}}));
  }
  Log debugLog;
  // The directory does not exist, so the file cannot be opened.
  const std::string unreachable = dir / "missing/events.jsonl";
  EventLog events(unreachable, &debugLog);
  events.Record("GameAnalytics", "Initialize");
  // The call is still kept in memory, and the failure costs one error line that names the path.
  EXPECT_EQ(events.Count("GameAnalytics", "Initialize"), 1);
  ASSERT_EQ(debugLog.Lines().size(), 1u);
  EXPECT_EQ(debugLog.Lines()[0].level, Log::Level::Error);
  EXPECT_NE(debugLog.Lines()[0].text.find(unreachable), std::string::npos);
}

TEST(EventLog, AFullLogMovesAsideSoTheFileStaysBoundedAndKeepsTheNewestCalls) {
  TempDir dir;
  const std::string path = dir / "events.jsonl";
  constexpr long kMax = 400;
  {
    EventLog events(path, nullptr, kMax);
    // A line takes about 50 bytes, so 40 of them come to about 2000, five times the limit, and the
    // log must move aside several times.
    for (int i = 0; i < 40; ++i) events.Record("GameAnalytics", "Design", {{"n", i}});
  }
  const auto size = [](const std::string& p) { return static_cast<long>(fs::file_size(p)); };
  // The current file and the one set aside are each held to the limit, so together they take at
  // most 800 bytes.
  EXPECT_LE(size(path), kMax);
  EXPECT_LE(size(path + ".1"), kMax);
  std::vector<std::string> lines = ReadLines(path);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(json::parse(lines.back())["n"], 39);
  // The older half follows on from the newer, with nothing lost between them.
  const std::vector<std::string> older = ReadLines(path + ".1");
  ASSERT_FALSE(older.empty());
  // If the older file ends with n = 31, say, the current one must begin with 32.
  EXPECT_EQ(json::parse(older.back())["n"].get<int>() + 1, json::parse(lines.front())["n"]);

  // A log already full when the game starts moves aside before the first call.
  { std::ofstream(path, std::ios::app) << std::string(kMax, 'x') << "\n"; }
  // The file now ends in a line of 400 characters that is not JSON. It has to be moved aside
  // whole, since the new file is expected to hold one valid line.
  EventLog again(path, nullptr, kMax);
  again.Record("GameAnalytics", "Initialize");
  lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(json::parse(lines[0])["call"], "Initialize");
}

// ---------------------------------------------------------------------------

TEST(BuildSettings, LoadsTheShippedExample) {
  Log log;
  // The directory is a string literal supplied by the build and joined to the rest of the path at
  // compile time.
  const auto settings =
      BuildSettings::Load(DOMINOES_SOURCE_DIR "/config/build-settings.example.json", log);
  // Shows the loader's own message on failure, and guards the dereferences below.
  ASSERT_TRUE(settings.has_value()) << (log.Lines().empty() ? "" : log.Lines()[0].text);
  EXPECT_EQ(settings->adsSdkKey.size(), 86u);
  EXPECT_EQ(settings->adsSdkKey.rfind("EXAMPLE_KEY_", 0), 0u);
  EXPECT_FALSE(settings->attributionAndroidToken.empty());
}

TEST(BuildSettings, ReadsAValidFile) {
  TempDir dir;
  const std::string path = dir / "build-settings.json";
  // An unknown key does not matter, and an empty iOS token is accepted, as long as it is there.
  WriteFile(path, json{{"adsSdkKey", kSdkKey},
                       {"attribution", {{"androidAppToken", kAndroidToken}, {"iosAppToken", ""}}},
                       {"unrelated", 1}}
                      .dump(2));
  Log log;
  const auto settings = BuildSettings::Load(path, log);
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(settings->adsSdkKey, kSdkKey);
  EXPECT_EQ(settings->attributionAndroidToken, kAndroidToken);
  EXPECT_EQ(settings->attributionIosToken, "");
  EXPECT_TRUE(log.Lines().empty());
}

TEST(BuildSettings, ABadFileNamesTheFileAndLocationButNeverAValue) {
  // A valid attribution part, so that in the cases using it the key is the one thing wrong.
  const std::string good = R"("attribution": {"androidAppToken": "a", "iosAppToken": "i"})";
  struct Case {
    const char* name;
    std::string text;  // nothing written when empty
    std::string error;
  };
  // Columns count from 1. The unterminated string has 15 characters up to the opening quote and 86
  // of key, so the error lies one past the end, at 15 + 86 + 1 = 102. The number 1e400 fills
  // columns 16 to 20 of its line and is reported at its last digit. The key with a space has the
  // right length, 85 + 1 = 86, and so fails by its characters alone.
  const Case cases[] = {
      {"missing file", "", "cannot read (No such file or directory)"},
      {"unterminated string", R"({"adsSdkKey": ")" + kSdkKey, "line 1, column 102: not valid JSON"},
      {"bad token on line 3", "{\n  \"adsSdkKey\": \"" + kSdkKey + "\",\n  oops\n}",
       "line 3, column 3: not valid JSON"},
      {"bad first byte", "x\n{}", "line 1, column 1: not valid JSON"},
      {"number too large for a double", "{\n  \"adsSdkKey\": 1e400}",
       "line 2, column 20: a number too large to be read"},
      {"top level array", "[1]", "/: expected an object, found an array"},
      {"key missing", "{" + good + "}", "/adsSdkKey: expected a string, found nothing"},
      {"key a number", R"({"adsSdkKey": 5, )" + good + "}",
       "/adsSdkKey: expected a string, found a number"},
      {"key too short", R"({"adsSdkKey": ")" + kSdkKey.substr(1) + "\", " + good + "}",
       "/adsSdkKey: expected 86 letters, digits or underscores"},
      {"key with a space", R"({"adsSdkKey": ")" + kSdkKey.substr(1) + " \", " + good + "}",
       "/adsSdkKey: expected 86 letters, digits or underscores"},
      {"attribution missing", R"({"adsSdkKey": ")" + kSdkKey + "\"}",
       "/attribution: expected an object, found nothing"},
      {"token null",
       R"({"adsSdkKey": ")" + kSdkKey +
           R"(", "attribution": {"androidAppToken": null, "iosAppToken": ""}})",
       "/attribution/androidAppToken: expected a string, found null"},
      {"ios token missing",
       R"({"adsSdkKey": ")" + kSdkKey + R"(", "attribution": {"androidAppToken": "a"}})",
       "/attribution/iosAppToken: expected a string, found nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir / "build-settings.json";
    // Skipping the write is what makes the missing file case.
    if (!c.text.empty()) WriteFile(path, c.text);
    Log log;
    EXPECT_FALSE(BuildSettings::Load(path, log).has_value());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, Log::Level::Error);
    // The whole text is compared, so the message must start with the path and hold nothing beyond
    // the expected error.
    EXPECT_EQ(log.Lines()[0].text, path + ": " + c.error);
    // Looks for 20 characters from the middle of the key, so quoting a part of it would be caught
    // as well.
    EXPECT_FALSE(log.Contains(kSdkKey.substr(10, 20)));
  }
}

// ---------------------------------------------------------------------------

TEST(DeviceId, StaysTheSameAcrossLaunchesAndRecoversFromABadFile) {
  // An id is 32 lowercase hexadecimal digits; uppercase ones do not pass.
  auto isId = [](const std::string& id) {
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
  };
  const std::string once = LoadOrCreateDeviceId("");
  EXPECT_TRUE(isId(once)) << once;
  // With no directory there is nowhere to keep the id, so each call makes a new one.
  EXPECT_NE(LoadOrCreateDeviceId(""), once);

  TempDir dir;
  Log log;
  const std::string id = LoadOrCreateDeviceId(dir.path(), &log);
  EXPECT_TRUE(isId(id)) << id;
  // The file ends in a newline that is not part of the id, so reading it back must drop it to
  // return the same id.
  EXPECT_EQ(ReadFile(dir / "device-id"), id + "\n");
  EXPECT_EQ(LoadOrCreateDeviceId(dir.path(), &log), id);
  EXPECT_TRUE(log.Lines().empty());

  WriteFile(dir / "device-id", "not an id");
  const std::string replaced = LoadOrCreateDeviceId(dir.path(), &log);
  EXPECT_TRUE(isId(replaced));
  EXPECT_NE(replaced, id);
  // The replacement was written over the bad content, so this call finds a good file, and the
  // single warning below comes from the call before.
  EXPECT_EQ(LoadOrCreateDeviceId(dir.path(), &log), replaced);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, Log::Level::Warning);

  Log missingLog;
  // An id that cannot be stored is still returned; the one line logged names the file.
  EXPECT_TRUE(isId(LoadOrCreateDeviceId(dir / "missing", &missingLog)));
  ASSERT_EQ(missingLog.Lines().size(), 1u);
  EXPECT_NE(missingLog.Lines()[0].text.find(dir / "missing/device-id"), std::string::npos);
}

}  // namespace
}  // namespace Platform
