#pragma once

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/log.h"

namespace Platform {

// Every call the game makes to a service SDK, as {"service", "call", ...args}.
// Kept in memory for tests and, when a path is given, appended to that file as
// one JSON line per call. Secrets must never be passed in: the facades record
// only whether a key is set and its length. The file lives as long as the
// player's data (in a browser, in its small storage quota), so once it holds
// `maxBytes` it becomes PATH.1, replacing the one before: at most twice that
// on disk, the newest calls always kept.
class EventLog {
 public:
  // An empty path keeps the events in memory only. `log`, when given, hears
  // about a file that cannot be opened or written; it must outlive this.
  static constexpr long kMaxBytes = 512 * 1024;
  explicit EventLog(std::string path = {}, Log* log = nullptr, long maxBytes = kMaxBytes);
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // The members of `args` follow "service" and "call"; anything but an object
  // is kept under "args".
  void Record(std::string_view service, std::string_view call,
              nlohmann::json args = nlohmann::json::object());

  const std::vector<nlohmann::json>& Events() const { return events_; }
  int Count(std::string_view service, std::string_view call) const;
  // The first event of that call, or null.
  const nlohmann::json* Find(std::string_view service, std::string_view call) const;
  const std::string& path() const { return path_; }

 private:
  struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  void Append(const nlohmann::json& event);
  void Open(const char* mode);
  void Rotate();

  std::string path_;
  Log* log_;
  long maxBytes_;
  long bytes_ = 0;  // in the file now
  std::unique_ptr<std::FILE, CloseFile> file_;
  bool writeFailed_ = false;
  std::vector<nlohmann::json> events_;
};

}  // namespace Platform
