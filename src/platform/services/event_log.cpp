/*
 * Each recorded service call becomes one JSON object, written as a line to a file and then kept in
 * memory. Count and Find look only at the memory list, so they answer the same whether or not the
 * file works. The file is held near a size limit by moving it aside to a single older copy and
 * starting again. Once a write fails, the file is left alone for the rest of the object's life.
 */
#include "platform/services/event_log.h"

#include <fmt/core.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace Platform {

namespace {

// Strings from the game (level names, ids) are not guaranteed to be UTF-8; a
// bad byte must not make recording throw.
std::string Dump(const nlohmann::json& value) {
  // The indent of -1 keeps a value on one line, which a file of one event per line depends on.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool IsEnvelope(const std::string& key) { return key == "service" || key == "call"; }

}  // namespace

EventLog::EventLog(std::string path, Log* log, long maxBytes)
    : path_(std::move(path)), log_(log), maxBytes_(maxBytes) {
  // An empty path means memory only, with no error logged.
  if (path_.empty()) return;
  Open("a");
  if (file_ && bytes_ >= maxBytes_) Rotate();
}

void EventLog::Open(const char* mode) {
  file_.reset(std::fopen(path_.c_str(), mode));
  if (!file_) {
    if (log_ != nullptr)
      log_->Error(
          fmt::format("Cannot open the event log {} ({}); service calls are kept in memory only",
                      path_, std::strerror(errno)));
    return;
  }
  // "a" leaves the position unspecified until the first write.
  std::fseek(file_.get(), 0, SEEK_END);
  // Counts what earlier runs left in the file, so the limit covers them too.
  bytes_ = std::ftell(file_.get());
}

void EventLog::Rotate() {
  // Closed before the rename, since some platforms refuse to move an open file, or to rename onto
  // an existing one, hence the remove.
  file_.reset();
  const std::string older = path_ + ".1";
  std::remove(older.c_str());
  if (std::rename(path_.c_str(), older.c_str()) != 0 && log_ != nullptr)
    log_->Error(fmt::format("Cannot move the full event log {} aside ({}); starting it again",
                            path_, std::strerror(errno)));
  // "w" empties the file even when the rename failed, so the size starts from zero either way.
  Open("w");
}

void EventLog::Record(std::string_view service, std::string_view call, nlohmann::json args) {
  nlohmann::json event = nlohmann::json::object();
  if (args.is_object())
    event = std::move(args);
  else if (!args.is_null())
    event["args"] = std::move(args);
  // Set after the arguments are taken over, so these two win over arguments of the same name.
  // Arguments {"level":3} stay top-level members, while a bare 5 becomes "args":5.
  event["service"] = service;
  event["call"] = call;
  // Must come before the push_back, which moves the event away.
  Append(event);
  events_.push_back(std::move(event));
}

// Writes "service" and "call" first so that a line reads naturally.
void EventLog::Append(const nlohmann::json& event) {
  if (!file_ || writeFailed_) return;
  std::string line = R"({"service":)";
  line += Dump(event["service"]);
  line += R"(,"call":)";
  line += Dump(event["call"]);
  for (const auto& [key, value] : event.items()) {
    if (IsEnvelope(key)) continue;
    line += ',';
    line += Dump(key);
    line += ':';
    line += Dump(value);
  }
  line += "}\n";
  // With a limit of 1000 and 950 bytes written, a line of 50 still fits and one of 60 rotates
  // first. A line longer than the limit goes whole into an empty file.
  if (bytes_ > 0 && bytes_ + static_cast<long>(line.size()) > maxBytes_) {
    Rotate();
    if (!file_) {
      writeFailed_ = true;
      return;
    }
  }
  // Flushing every line brings a failure to light here, and bytes_ grows only for lines that got
  // through.
  if (std::fwrite(line.data(), 1, line.size(), file_.get()) == line.size() &&
      std::fflush(file_.get()) == 0) {
    bytes_ += static_cast<long>(line.size());
    return;
  }
  writeFailed_ = true;
  if (log_ != nullptr)
    log_->Error(
        fmt::format("Cannot write to the event log {} ({}); later calls are kept in memory only",
                    path_, std::strerror(errno)));
}

int EventLog::Count(std::string_view service, std::string_view call) const {
  int count = 0;
  for (const nlohmann::json& event : events_)
    if (event["service"] == service && event["call"] == call) ++count;
  return count;
}

// The earliest match wins; the pointer leads into events_, not to a copy.
const nlohmann::json* EventLog::Find(std::string_view service, std::string_view call) const {
  for (const nlohmann::json& event : events_)
    if (event["service"] == service && event["call"] == call) return &event;
  return nullptr;
}

}  // namespace Platform
