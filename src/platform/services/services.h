#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/services/build_settings.h"
#include "platform/services/event_log.h"

// Facades of the service SDKs the game talks to. There is no network here:
// each call is recorded in the EventLog, and the little state the game reads
// back is simulated locally.
namespace Platform {

class AdsMediation {
 public:
  explicit AdsMediation(EventLog& events) : events_(events) {}

  // Recorded as {"keySet", "length"}; the key itself never leaves memory.
  void SetSdkKey(std::string key);
  void SetUserId(std::string userId);
  void SetVerboseLogging(bool enabled);
  void Initialize(std::vector<std::string> adUnitIds);

  const std::string& sdkKey() const { return sdkKey_; }

 private:
  EventLog& events_;
  std::string sdkKey_;
};

enum class ProgressionStatus { Start, Complete, Fail };

class GameAnalytics {
 public:
  explicit GameAnalytics(EventLog& events) : events_(events) {}

  void Initialize();
  // Recorded with "status" as "Start", "Complete" or "Fail".
  void ProgressionEvent(ProgressionStatus status, std::string name);

 private:
  EventLog& events_;
};

struct AttributionConfig {
  std::string appToken;
  std::string environment;
  bool allowSuppressLogs = false;
  std::string logLevel;
  bool sendInBackground = false;
};

class Attribution {
 public:
  explicit Attribution(EventLog& events) : events_(events) {}

  // Recorded with the token only as {"appTokenSet", "appTokenLength"}.
  void Start(AttributionConfig config);
  const AttributionConfig& config() const { return config_; }

  // The name of the scene object that carries the SDK's component.
  static std::string CreateSdkObjectName() { return "Attribution"; }

 private:
  EventLog& events_;
  AttributionConfig config_;
};

class Social {
 public:
  explicit Social(EventLog& events) : events_(events) {}

  bool IsInitialized() const { return initialized_; }
  // Completes at once: marks the SDK initialised (unless told to fail) and
  // calls `onInitialized` before returning. `onHideGame` is kept for the
  // moments the SDK covers the game (false) and uncovers it (true).
  void Initialize(std::function<void()> onInitialized,
                  std::function<void(bool isGameShown)> onHideGame);
  void ActivateApp();

  // The local simulation, for tests.
  void SetAlreadyInitialized(bool initialized) { initialized_ = initialized; }
  void SetFailInitialization(bool fail) { failInitialization_ = fail; }
  void SimulateHide(bool isGameShown);

 private:
  EventLog& events_;
  bool initialized_ = false;
  bool failInitialization_ = false;
  std::function<void(bool)> onHideGame_;
};

class PublisherKit {
 public:
  explicit PublisherKit(EventLog& events) : events_(events) {}

  void GameStarted();
  // Absent optional values are left out of the record.
  void LevelStarted(int level, int attempt, std::optional<int> score = {},
                    std::optional<nlohmann::json> data = {});
  void LevelCompleted(int level, int attempt, std::optional<int> score = {},
                      std::optional<int> reward = {}, std::optional<nlohmann::json> data = {});
  void LevelFailed(int level, int attempt, std::optional<int> score = {},
                   std::optional<nlohmann::json> data = {});

 private:
  EventLog& events_;
};

// All facades, recording to one event log. `eventLogPath` empty keeps the
// events in memory only; `debugLog` hears about an event file that fails.
struct Services {
  explicit Services(std::string eventLogPath = {}, Log* debugLog = nullptr);
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  EventLog log;
  AdsMediation ads;
  GameAnalytics analytics;
  Attribution attribution;
  Social social;
  PublisherKit publisher;
  BuildSettings settings;
  std::string deviceId;
};

// A random 128-bit id as 32 hex digits, kept in `<dataDir>/device-id` so it
// stays the same across launches; a new one each launch when `dataDir` is
// empty. `log`, when given, hears about a file that cannot be used.
std::string LoadOrCreateDeviceId(const std::string& dataDir, Log* log = nullptr);

}  // namespace Platform
