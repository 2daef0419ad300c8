#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// The game's debug log. Lines are kept in memory (tests read them) and, when
// echo is on, written to standard output as they come.
class Log {
 public:
  enum class Level { Info, Warning, Error };
  struct Line {
    Level level;
    std::string text;
  };

  explicit Log(bool echo = false) : echo_(echo) {}

  void Info(std::string_view text) { Write(Level::Info, text); }
  void Warning(std::string_view text) { Write(Level::Warning, text); }
  void Error(std::string_view text) { Write(Level::Error, text); }

  const std::vector<Line>& Lines() const { return lines_; }
  bool Contains(std::string_view text) const;
  void SetEcho(bool echo) { echo_ = echo; }

 private:
  void Write(Level level, std::string_view text);

  bool echo_;
  std::vector<Line> lines_;
};

}  // namespace Platform
