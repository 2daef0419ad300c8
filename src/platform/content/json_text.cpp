/*
 * Parses JSON without exceptions on the ordinary path and pays for a second pass only when the
 * first one fails. That pass goes through Locator, whose findings ParseJsonText turns into a kind,
 * a line, a column and a shortened reason.
 */
#include "platform/content/json_text.h"

#include <algorithm>

namespace Platform {

using nlohmann::json;

namespace {

// Reads the text again without building anything, to learn where and why it
// failed: the library's number-overflow exception carries no position.
class Locator : public nlohmann::json_sax<json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& e) override {
    position_ = position;
    tooLarge_ = dynamic_cast<const json::out_of_range*>(&e) != nullptr;
    // Copied, because the exception is only lent for this call; returning false then ends the
    // pass.
    what_ = e.what();
    return false;
  }

  size_t position_ = 0;
  bool tooLarge_ = false;
  std::string what_;
};

// "[json.exception.parse_error.101] parse error at line 2, column 16: syntax
// error ..." keeps only what follows the id and the position.
std::string Reason(std::string what) {
  const size_t bracket = what.find("] ");
  if (what.rfind("[json.exception", 0) == 0 && bracket != std::string::npos)
    what = what.substr(bracket + 2);
  // An overflow message has no such prefix, so "number overflow parsing '1e400'" stays whole.
  if (what.rfind("parse error", 0) == 0) {
    const size_t colon = what.find(": ");
    if (colon != std::string::npos) what = what.substr(colon + 2);
  }
  return what;
}

}  // namespace

std::optional<json> ParseJsonText(const std::string& text, JsonTextError* error) {
  json doc = json::parse(text, nullptr, false);
  if (!doc.is_discarded()) return doc;
  Locator locator;
  json::sax_parse(text, &locator);
  if (error) {
    // The position counts bytes read, including the offending one, so one less is its offset; the
    // clamp keeps the count below inside the text.
    const size_t end =
        std::min<size_t>(locator.position_ == 0 ? 0 : locator.position_ - 1, text.size());
    const size_t lineStart = end == 0 ? std::string::npos : text.rfind('\n', end - 1);
    error->kind =
        locator.tooLarge_ ? JsonTextError::Kind::NumberTooLarge : JsonTextError::Kind::Syntax;
    error->line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + end, '\n'));
    error->column = lineStart == std::string::npos ? end + 1 : end - lineStart;
    error->reason = Reason(locator.what_);
  }
  return std::nullopt;
}

}  // namespace Platform
