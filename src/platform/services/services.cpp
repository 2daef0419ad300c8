/*
 * Facade calls become records in one shared EventLog, named by service and call, with their
 * arguments as JSON members. Some calls also change state that can be read back from the facade:
 * the SDK key, the attribution config and the social initialised flag. The Services constructor
 * hands the facades the same log. The device id is separate from all this: it is a small file that
 * is read at launch, or written when no valid one is there.
 */
#include "platform/services/services.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <utility>

namespace Platform {

namespace {

const char* StatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "Start";
    case ProgressionStatus::Complete:
      return "Complete";
    case ProgressionStatus::Fail:
      return "Fail";
  }
  // Reached only by a value outside the three enumerators, such as one cast from an integer.
  return "Unknown";
}

// Tests whether each optional holds a value, not the value itself, so a score of 0 is still
// recorded: level 3, attempt 1, score 0 gives {"level":3,"attempt":1,"score":0}, with no "reward"
// or "data" key.
nlohmann::json LevelArgs(int level, int attempt, const std::optional<int>& score,
                         const std::optional<int>& reward, std::optional<nlohmann::json> data) {
  nlohmann::json args = {{"level", level}, {"attempt", attempt}};
  if (score) args["score"] = *score;
  if (reward) args["reward"] = *reward;
  if (data) args["data"] = std::move(*data);
  return args;
}

// Accepts exactly what NewDeviceId produces; upper-case digits are refused, so a file holding them
// counts as invalid.
bool IsDeviceId(const std::string& text) {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::string NewDeviceId() {
  std::random_device entropy;
  std::string id;
  // The padding keeps the length fixed: a draw of 0x1a2b adds "00001a2b", and four draws give 32
  // digits. Without it a small draw would shorten the id and IsDeviceId would refuse it at the
  // next launch.
  for (int i = 0; i < 4; ++i) id += fmt::format("{:08x}", static_cast<uint32_t>(entropy()));
  return id;
}

}  // namespace

void AdsMediation::SetSdkKey(std::string key) {
  sdkKey_ = std::move(key);
  // Reads the member, since the parameter has been moved from by now.
  events_.Record("AdsMediation", "SetSdkKey",
                 {{"keySet", !sdkKey_.empty()}, {"length", sdkKey_.size()}});
}

void AdsMediation::SetUserId(std::string userId) {
  events_.Record("AdsMediation", "SetUserId", {{"userId", std::move(userId)}});
}

void AdsMediation::SetVerboseLogging(bool enabled) {
  events_.Record("AdsMediation", "SetVerboseLogging", {{"enabled", enabled}});
}

void AdsMediation::Initialize(std::vector<std::string> adUnitIds) {
  events_.Record("AdsMediation", "Initialize", {{"adUnitIds", std::move(adUnitIds)}});
}

void GameAnalytics::Initialize() { events_.Record("GameAnalytics", "Initialize"); }

void GameAnalytics::ProgressionEvent(ProgressionStatus status, std::string name) {
  events_.Record("GameAnalytics", "ProgressionEvent",
                 {{"status", StatusName(status)}, {"name", std::move(name)}});
}

// Replaces the whole config, so nothing from an earlier Start carries over.
void Attribution::Start(AttributionConfig config) {
  config_ = std::move(config);
  events_.Record("Attribution", "Start",
                 {{"appTokenSet", !config_.appToken.empty()},
                  {"appTokenLength", config_.appToken.size()},
                  {"environment", config_.environment},
                  {"allowSuppressLogs", config_.allowSuppressLogs},
                  {"logLevel", config_.logLevel},
                  {"sendInBackground", config_.sendInBackground}});
}

void Social::Initialize(std::function<void()> onInitialized,
                        std::function<void(bool isGameShown)> onHideGame) {
  onHideGame_ = std::move(onHideGame);
  // A simulated failure only withholds the flag; it does not clear one that was already true.
  if (!failInitialization_) initialized_ = true;
  events_.Record("Social", "Initialize", {{"initialized", initialized_}});
  // Runs last, so the callback sees the final flag and the stored hide handler. It also runs after
  // a failure, so a caller learns the outcome from IsInitialized, not from being called.
  if (onInitialized) onInitialized();
}

void Social::ActivateApp() { events_.Record("Social", "ActivateApp"); }

void Social::SimulateHide(bool isGameShown) {
  // A copy, so that the callback may hand the SDK a new one while it runs.
  auto callback = onHideGame_;
  if (callback) callback(isGameShown);
}

void PublisherKit::GameStarted() { events_.Record("PublisherKit", "GameStarted"); }

void PublisherKit::LevelStarted(int level, int attempt, std::optional<int> score,
                                std::optional<nlohmann::json> data) {
  // Only a completed level carries a reward, so the empty one passed here leaves that key out.
  events_.Record("PublisherKit", "LevelStarted",
                 LevelArgs(level, attempt, score, std::nullopt, std::move(data)));
}

void PublisherKit::LevelCompleted(int level, int attempt, std::optional<int> score,
                                  std::optional<int> reward, std::optional<nlohmann::json> data) {
  events_.Record("PublisherKit", "LevelCompleted",
                 LevelArgs(level, attempt, score, reward, std::move(data)));
}

void PublisherKit::LevelFailed(int level, int attempt, std::optional<int> score,
                               std::optional<nlohmann::json> data) {
  events_.Record("PublisherKit", "LevelFailed",
                 LevelArgs(level, attempt, score, std::nullopt, std::move(data)));
}

// The facades keep references to the log member, which is declared before them and so is built
// first and destroyed last. The device id stays empty until someone assigns it.
Services::Services(std::string eventLogPath, Log* debugLog)
    : log(std::move(eventLogPath), debugLog),
      ads(log),
      analytics(log),
      attribution(log),
      social(log),
      publisher(log) {}

std::string LoadOrCreateDeviceId(const std::string& dataDir, Log* log) {
  if (dataDir.empty()) return NewDeviceId();
  const std::string path = dataDir + "/device-id";
  std::error_code ec;
  // With an error code given, a failed check returns false instead of throwing, and is handled
  // like a missing file.
  if (std::filesystem::exists(path, ec)) {
    std::ifstream in(path);
    // The whole file is read, so extra text after the id makes it invalid, while the line end
    // written below is stripped. A file that cannot be opened reads as empty and is replaced too.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (IsDeviceId(text)) return text;
    if (log != nullptr)
      log->Warning(fmt::format("{} does not hold a device id; making a new one", path));
  }
  // Written beside and renamed into place, so a crash never leaves half an id.
  const std::string id = NewDeviceId();
  // The directory has to exist already; if it does not, opening the scratch file fails and the id
  // lasts for this launch only.
  const std::string scratch = path + ".new";
  std::ofstream out(scratch, std::ios::trunc);
  out << id << '\n';
  out.close();
  // Checked after the close, because buffered text may reach the disk only then and a full disk
  // would show up no earlier.
  const bool written = !out.fail();
  if (written) std::filesystem::rename(scratch, path, ec);
  if (!written || ec) {
    std::filesystem::remove(scratch, ec);
    if (log != nullptr)
      log->Error(fmt::format(
          "Cannot store the device id in {}; it will change with the next launch", path));
  }
  return id;
}

}  // namespace Platform
