/*
 * Keeps each line in memory before the optional echo, so Contains finds it either way; echoed
 * warnings and errors go to stderr, the rest to stdout.
 */
#include "platform/log/log.h"

#include <cstdio>

namespace Platform {

void Log::Write(Level level, std::string_view text) {
  lines_.push_back({level, std::string(text)});
  if (!echo_) return;
  std::FILE* out = level == Level::Info ? stdout : stderr;
  std::fwrite(text.data(), 1, text.size(), out);
  std::fputc('\n', out);
  std::fflush(out);
}

bool Log::Contains(std::string_view text) const {
  for (const Line& line : lines_)
    if (line.text.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace Platform
