#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace Platform {

// Why a text is not JSON the game can read, and where.
struct JsonTextError {
  enum class Kind { Syntax, NumberTooLarge };
  Kind kind = Kind::Syntax;
  size_t line = 1;
  size_t column = 1;
  std::string reason;  // the parser's words; may quote the text
};

// Parses a whole text. A number beyond what a double holds ("1e400") is
// refused like a syntax error, with its place.
std::optional<nlohmann::json> ParseJsonText(const std::string& text, JsonTextError* error);

}  // namespace Platform
