#pragma once

#include <string>
#include <vector>

#include "platform/ui/graphic.h"
#include "platform/ui/text_anchor.h"

namespace Platform {

// A label drawn in its UI rectangle. Labels do not catch touches unless the content says so,
// so a caption laid over a button leaves the button pressable. With a key, what it shows is
// that key's entry in the player's language (Strings), kept up when the language changes.
class Text : public Reflect<Text, Graphic> {
 public:
  static constexpr const char* kTypeName = "Text";
  static void Describe(Fields<Text>& f);

  Text() { raycastTarget = false; }

  std::string text;               // what is drawn
  std::string key;                // where it comes from; empty: `text` as the content wrote it
  std::vector<std::string> args;  // what the entry's {0}, {1}... stand for; set by code
  int fontSize = 40;              // line height in canvas units
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool bold = false;

  // Shows `key`'s entry with `args`.
  void Show(std::string key, std::vector<std::string> args = {});
  // Shows the key's entry again, in the language now chosen.
  void Relabel();

  void Awake() override { Relabel(); }
};

}  // namespace Platform
