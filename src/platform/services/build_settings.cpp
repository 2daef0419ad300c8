/*
 * Load reads the whole file into memory, parses it once, then checks the fields in a fixed order
 * and stops at the first one that fails. The settings are filled in a local object that is
 * returned only after the last check, so a caller never gets a half-filled one. The small lambdas
 * inside Load share the path and the log, so that every failure leaves by the same route.
 */
#include "platform/services/build_settings.h"

#include <fmt/core.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/content/json_text.h"

namespace Platform {

namespace {

constexpr size_t kAdsSdkKeyLength = 86;

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Appends to `text`, which may hold part of the file when this returns false. An empty file counts
// as read and is left for the JSON parser to refuse.
bool ReadAll(const std::string& path, std::string* text) {
  std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
    text->append(buffer, n);
  // fread gives 0 both at the end of the file and on an error; only ferror tells them apart.
  return std::ferror(file.get()) == 0;
}

// Names the type and never the value, so the result can go into an error about a key: "a string",
// "an array", or plain "null".
std::string Describe(const nlohmann::json& value) {
  if (value.is_null()) return "null";
  return fmt::format("{} {}", value.is_object() || value.is_array() ? "an" : "a",
                     value.type_name());
}

bool IsKeyChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::optional<BuildSettings> BuildSettings::Load(const std::string& path, Log& log) {
  auto fail = [&](const std::string& what) -> std::optional<BuildSettings> {
    log.Error(fmt::format("{}: {}", path, what));
    return std::nullopt;
  };

  std::string text;
  if (!ReadAll(path, &text)) return fail(fmt::format("cannot read ({})", std::strerror(errno)));

  JsonTextError error;
  std::optional<nlohmann::json> parsed = ParseJsonText(text, &error);
  // Only the position: the parser's own message quotes the text it choked on,
  // which may be a key.
  if (!parsed)
    return fail(fmt::format("line {}, column {}: {}", error.line, error.column,
                            error.kind == JsonTextError::Kind::NumberTooLarge
                                ? "a number too large to be read"
                                : "not valid JSON"));
  const nlohmann::json& doc = *parsed;

  auto expected = [&](const std::string& pointer, const char* what,
                      const nlohmann::json* found) -> std::optional<BuildSettings> {
    if (found == nullptr) return fail(fmt::format("{}: expected {}, found nothing", pointer, what));
    return fail(fmt::format("{}: expected {}, found {}", pointer, what, Describe(*found)));
  };
  // A missing member gives nullptr, a member set to null gives a pointer to that null, so the
  // errors read "found nothing" and "found null". The pointers lead into `parsed`, which must
  // outlive them.
  auto member = [](const nlohmann::json& object, const char* key) -> const nlohmann::json* {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
  };

  if (!doc.is_object()) return expected("/", "an object", &doc);
  BuildSettings settings;

  const nlohmann::json* key = member(doc, "adsSdkKey");
  if (key == nullptr || !key->is_string()) return expected("/adsSdkKey", "a string", key);
  settings.adsSdkKey = key->get<std::string>();
  // The length must match exactly: a key pasted with a trailing newline has 87 characters and is
  // refused.
  if (settings.adsSdkKey.size() != kAdsSdkKeyLength ||
      !std::all_of(settings.adsSdkKey.begin(), settings.adsSdkKey.end(), IsKeyChar))
    return fail(
        fmt::format("/adsSdkKey: expected {} letters, digits or underscores", kAdsSdkKeyLength));

  const nlohmann::json* attribution = member(doc, "attribution");
  if (attribution == nullptr || !attribution->is_object())
    return expected("/attribution", "an object", attribution);
  const std::pair<const char*, std::string*> tokens[] = {
      {"androidAppToken", &settings.attributionAndroidToken},
      {"iosAppToken", &settings.attributionIosToken},
  };
  // Unlike the key above, a token is checked for its type alone, not for length or characters.
  for (const auto& [name, out] : tokens) {
    const nlohmann::json* token = member(*attribution, name);
    if (token == nullptr || !token->is_string())
      return expected(fmt::format("/attribution/{}", name), "a string", token);
    *out = token->get<std::string>();
  }
  return settings;
}

}  // namespace Platform
