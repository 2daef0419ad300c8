// Templates from fuzzed bytes, with every game type.
#include "fuzz_support.h"
#include "game/game.h"
#include "platform/content/asset_database.h"
#include "platform/scene/world.h"

using namespace Platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TypeRegistry types;
  static const bool registered = (Quillfen::RegisterGameTypes(types), true);
  (void)registered;
  const std::string root = ContentWith("Prefabs/Fuzz", data, size);
  Log log(false);
  World world(WorldContext{&log});
  AssetDatabase& assets = world.AddSubsystem<AssetDatabase>(world, types, root);
  std::string error;
  if (!assets.Template("Prefabs/Fuzz", &error) && error.empty()) std::abort();
  return 0;
}
