#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/world.h"

namespace Platform {

class AssetDatabase;

// The words the player sees, one table per language: assets/Strings/Languages.json lists the
// languages' codes ("en", "de", ...) in the order a player steps through them, the first
// being the one every other falls back on; assets/Strings/<code>.json holds
// {"strings": {"language.name": "Deutsch", "hud.level": "Level {0}", ...}}, UTF-8 throughout.
//
// Labels (Text, TextMesh) name a key instead of holding words; the current language's entry
// is what they show, with {0}, {1}... standing for the arguments code gives them. A key the
// current table lacks shows the first table's entry, and a key no table has shows as itself,
// so a missing translation reads as English and never as nothing.
class Strings : public Subsystem {
 public:
  struct Table {
    std::string code;
    std::map<std::string, std::string, std::less<>> entries;
  };

  // Reads every table; a file that cannot be read is logged with its place and left out.
  Strings(World& world, const AssetDatabase& assets);

  const std::vector<Table>& tables() const { return tables_; }
  const std::string& language() const { return language_; }
  // Switches to `code` when a table of it is loaded, and shows every label in the loaded
  // scenes in it; false (and nothing changes) otherwise.
  bool SetLanguage(std::string_view code);
  bool Has(std::string_view code) const { return Find(code) != nullptr; }

  // The current language's entry for `key` with its placeholders filled in.
  std::string Get(std::string_view key, const std::vector<std::string>& args = {}) const;

  // "{0} of {1}" with args {"3", "5"}: "3 of 5". A placeholder without an argument stays as
  // it is; anything else between braces is kept as written.
  static std::string Fill(std::string_view entry, const std::vector<std::string>& args);

 private:
  const Table* Find(std::string_view code) const;
  void Relabel();

  World& world_;
  std::vector<Table> tables_;
  std::string language_;
};

}  // namespace Platform

namespace Platform {

// What a label of `key` shows in `world`: its strings' entry, or the key itself in a world
// without strings.
std::string LabelText(const World& world, std::string_view key,
                      const std::vector<std::string>& args);

}  // namespace Platform
