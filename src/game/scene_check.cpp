/*
 * Runs the start, main, level and lesson checks in turn on the same scene, passing one shared
 * context through.
 */
#include "game/scene_check.h"

#include "guidance/lesson_check.h"
#include "level/level_check.h"

namespace Quillfen {

void CheckGameScene(const Platform::Scene& scene, Platform::LoadContext& ctx) {
  LevelModule::CheckStartScene(scene, ctx);
  LevelModule::CheckMainScene(scene, ctx);
  LevelModule::CheckLevelScene(scene, ctx);
  Guidance::CheckLessonScene(scene, ctx);
}

}  // namespace Quillfen
