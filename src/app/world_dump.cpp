/*
 * Dumps the world to a file as JSON indented by two spaces.
 */
#include "app/world_dump.h"

#include <fstream>

#include "platform/content/asset_database.h"

namespace Quillfen::App {

bool WriteWorldDump(Platform::World& world, const std::string& path, std::string* error) {
  std::ofstream out(path);
  out << Platform::DumpWorld(world).dump(2) << '\n';
  // A failed open leaves the stream failed, so it is caught here too.
  if (!out) {
    *error = path + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace Quillfen::App
