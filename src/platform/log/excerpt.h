#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>

namespace Platform {

// Outside input quoted in a message: a long text (a 10 MB token, say) is cut to its start
// and says how long it was, so the message stays one that can be read.
inline std::string Excerpt(std::string_view text, size_t most = 80) {
  if (text.size() <= most) return std::string(text);
  return fmt::format("{}... ({} characters)", text.substr(0, most), text.size());
}

// The same for every word of a message that quotes outside input.
inline std::string ExcerptWords(std::string_view message, size_t most = 200) {
  std::string out;
  size_t i = 0;
  while (i < message.size()) {
    const size_t end = message.find_first_of(" \n", i);
    const size_t stop = end == std::string_view::npos ? message.size() : end;
    out += Excerpt(message.substr(i, stop - i), most);
    if (stop < message.size()) out += message[stop];
    i = stop + 1;
  }
  return out;
}

}  // namespace Platform
