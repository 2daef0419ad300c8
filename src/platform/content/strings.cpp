/*
 * Loads the language tables once, in the constructor, and answers lookups from them afterwards.
 * Get tries the current language, then the first loaded table, then the key itself, and passes
 * whatever it found through Fill. SetLanguage changes only which table is tried first and then
 * refreshes the labels. Content errors are logged while loading and do not leave the constructor.
 */
#include "platform/content/strings.h"

#include <nlohmann/json.hpp>

#include "platform/content/asset_database.h"
#include "platform/content/load_context.h"
#include "platform/log/log.h"
#include "platform/render/text_mesh.h"
#include "platform/ui/text.h"

namespace Platform {

namespace {

constexpr const char* kFolder = "Strings/";

// Throws ContentError on the first bad value, so a table is loaded whole or not at all.
Strings::Table ReadTable(const AssetDatabase& assets, const std::string& code) {
  const std::string path = kFolder + code;
  const std::string file = assets.root() + "/" + path + ".json";
  const nlohmann::json doc = assets.ReadJson(path);
  Strings::Table table;
  table.code = code;
  if (!doc.is_object()) throw ContentError(file, "", "expected an object");
  const auto strings = doc.find("strings");
  if (strings == doc.end() || !strings->is_object())
    throw ContentError(file, "/strings", "expected an object of strings");
  for (const auto& [key, value] : strings->items()) {
    // The json_pointer escapes the key: "a/b" is reported as /strings/a~1b.
    if (!value.is_string())
      throw ContentError(file, (nlohmann::json::json_pointer("/strings") / key).to_string(),
                         "expected a string");
    table.entries.emplace(key, value.get<std::string>());
  }
  return table;
}

// A language code names a file, so it is held to lower-case letters.
bool IsCode(const std::string& code) {
  // One to eight letters: "de" passes, while "DE" and "en-us" fail. Dots and slashes are refused
  // too, so a code cannot lead out of the folder.
  if (code.empty() || code.size() > 8) return false;
  for (const char c : code)
    if (c < 'a' || c > 'z') return false;
  return true;
}

}  // namespace

Strings::Strings(World& world, const AssetDatabase& assets) : world_(world) {
  const std::string list = std::string(kFolder) + "Languages";
  std::vector<std::string> codes;
  try {
    const nlohmann::json doc = assets.ReadJson(list);
    const std::string file = assets.root() + "/" + list + ".json";
    if (!doc.is_array() || doc.empty())
      throw ContentError(file, "", "expected a list of language codes");
    for (size_t i = 0; i < doc.size(); ++i) {
      if (!doc[i].is_string() || !IsCode(doc[i].get<std::string>()))
        throw ContentError(file, "/" + std::to_string(i),
                           "expected a language code of lower-case letters");
      codes.push_back(doc[i].get<std::string>());
    }
  } catch (const ContentError& e) {
    // One bad code gives up the whole list, even if earlier codes were good: no table is loaded
    // and language_ stays empty.
    world_.log().Error(std::string(e.what()) + "; labels show their keys");
    return;
  }
  for (const std::string& code : codes) {
    try {
      tables_.push_back(ReadTable(assets, code));
    } catch (const ContentError& e) {
      world_.log().Error(std::string(e.what()) + "; the language is left out");
    }
  }
  // The first table that loaded, not the first code listed: if "en" fails and "de" follows, "de"
  // becomes both the current language and the fallback.
  if (!tables_.empty()) language_ = tables_.front().code;
}

const Strings::Table* Strings::Find(std::string_view code) const {
  for (const Table& table : tables_)
    if (table.code == code) return &table;
  return nullptr;
}

bool Strings::SetLanguage(std::string_view code) {
  if (!Find(code)) return false;
  if (language_ == code) return true;
  // Set before Relabel, since Get picks its table by language_.
  language_ = std::string(code);
  Relabel();
  return true;
}

std::string Strings::Get(std::string_view key, const std::vector<std::string>& args) const {
  for (const Table* table : {Find(language_), tables_.empty() ? nullptr : &tables_.front()}) {
    if (!table) continue;
    if (auto it = table->entries.find(key); it != table->entries.end())
      return Fill(it->second, args);
  }
  return Fill(key, args);
}

// One pass from left to right; inserted arguments are not scanned again, so an argument "{1}"
// appears literally.
std::string Strings::Fill(std::string_view entry, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(entry.size());
  size_t i = 0;
  while (i < entry.size()) {
    const size_t open = entry.find('{', i);
    if (open == std::string_view::npos) break;
    // Pairs with the nearest closing brace: in "{a{0}" the inside is "a{0", so all of it is kept
    // and nothing is filled in.
    const size_t close = entry.find('}', open);
    if (close == std::string_view::npos) break;
    out.append(entry, i, open - i);
    const std::string_view inside = entry.substr(open + 1, close - open - 1);
    size_t index = 0;
    // At most two digits, so the index cannot pass 99; "{01}" means argument 1. For other
    // characters index is meaningless, but number is then false.
    bool number = !inside.empty() && inside.size() <= 2;
    for (const char c : inside) {
      if (c < '0' || c > '9') number = false;
      index = index * 10 + static_cast<size_t>(c - '0');
    }
    if (number && index < args.size()) {
      out += args[index];
    } else {
      out.append(entry, open, close - open + 1);
    }
    i = close + 1;
  }
  // Copies what follows the last closed brace, including an opening brace that is never closed.
  out.append(entry, i, std::string_view::npos);
  return out;
}

void Strings::Relabel() {
  for (Text* text : world_.FindObjectsOfType<Text>(true)) text->Relabel();
  for (TextMesh* text : world_.FindObjectsOfType<TextMesh>(true)) text->Relabel();
}

std::string LabelText(const World& world, std::string_view key,
                      const std::vector<std::string>& args) {
  if (const Strings* strings = world.Get<Strings>()) return strings->Get(key, args);
  // Arguments are filled in here as well, so a key holding "{0}" reads the same as one that Get
  // finds in no table.
  return Strings::Fill(key, args);
}

}  // namespace Platform
