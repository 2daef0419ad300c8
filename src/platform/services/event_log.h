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
// only whether a key is set and its length.
class EventLog {
 public:
  // An empty path keeps the events in memory only. `log`, when given, hears
  // about a file that cannot be opened or written; it must outlive this.
  explicit EventLog(std::string path = {}, Log* log = nullptr);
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

  std::string path_;
  Log* log_;
  std::unique_ptr<std::FILE, CloseFile> file_;
  bool writeFailed_ = false;
  std::vector<nlohmann::json> events_;
};

}  // namespace Platform
