#pragma once

#include <string>

namespace Platform {
class Scene;
class LoadContext;
}  // namespace Platform

namespace Quillfen::LevelModule {

// Level scenes are "Scenes/Levels/<index>".
std::string LevelScenePath(int index);
bool IsLevelScene(const std::string& path);

// What a level scene needs to be played to its end: a LevelController, a
// finish trigger with its button, chains that can lay out their slots, at
// least one slot and one trigger domino, and a player in the loaded scenes.
// Runs on every scene once it is built and before it wakes; a level without
// these is refused with a ContentError that says where and what was expected,
// instead of being loaded into a game that cannot be won. Other scenes pass.
void CheckLevelScene(const Platform::Scene& scene, Platform::LoadContext& ctx);

}  // namespace Quillfen::LevelModule
