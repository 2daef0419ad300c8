// Level scenes from fuzzed bytes: parsed, built with every game type and
// checked as a level, never woken. Bad content must give a ContentError.
#include "fuzz_support.h"
#include "game/game.h"
#include "level/level_check.h"
#include "platform/content/asset_database.h"
#include "platform/scene/world.h"

using namespace Platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TypeRegistry types;
  static const bool registered = (Quillfen::RegisterGameTypes(types), true);
  (void)registered;
  const std::string root = ContentWith("Scenes/Levels/Fuzz", data, size);
  Log log(false);
  World world(WorldContext{&log});
  AssetDatabase& assets = world.AddSubsystem<AssetDatabase>(world, types, root);
  assets.SetSceneCheck(Quillfen::LevelModule::CheckLevelScene);
  Scene& scene = world.CreateScene("Scenes/Levels/Fuzz", true);
  try {
    assets.BuildScene(scene);
  } catch (const ContentError&) {
  }
  return 0;
}
