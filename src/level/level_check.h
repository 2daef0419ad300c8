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
// least one slot and one trigger domino, dominoes (hand-placed, the chains' and
// the production areas' templates) with what they are carried, set and pushed
// through, a production area making each chain's kind, slots and areas on the
// level's ground and scaled so that the character can enter them, and a player
// in the loaded scenes with its body, stick and stack.
// Runs on every scene once it is built and before it wakes; a level without
// these is refused with a ContentError that says where and what was expected,
// instead of being loaded into a game that cannot be won. Other scenes pass.
void CheckLevelScene(const Platform::Scene& scene, Platform::LoadContext& ctx);

// What the main scene needs before any of it wakes: the game controller, which the level
// selector and the upgrade panel reach without asking whether it is there.
void CheckMainScene(const Platform::Scene& scene, Platform::LoadContext& ctx);

// What the start scene needs: the controller that hands over to the main scene, without
// which the game stays on its loading screen.
void CheckStartScene(const Platform::Scene& scene, Platform::LoadContext& ctx);

}  // namespace Quillfen::LevelModule
