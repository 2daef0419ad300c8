#include "app/level_editor.h"

namespace Quillfen::App {

bool RunEditor(const std::string&, const std::string&, const Options&, std::string* error) {
  *error = "--edit is not built yet";
  return false;
}

}  // namespace Quillfen::App
