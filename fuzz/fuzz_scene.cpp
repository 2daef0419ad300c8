// Level scenes from fuzzed bytes: parsed, built with every game type and
// checked as a level, never woken. Bad content must give a ContentError.
#include "fuzz_support.h"
#include "game/scene_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzContent content("Scenes/Levels/Fuzz", data, size);
  content.assets.SetSceneCheck(Quillfen::CheckGameScene);
  Platform::Scene& scene = content.world.CreateScene("Scenes/Levels/Fuzz", true);
  try {
    content.assets.BuildScene(scene);
  } catch (const Platform::ContentError&) {
  }
  return 0;
}
