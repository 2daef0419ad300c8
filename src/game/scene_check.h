#pragma once

namespace Platform {
class Scene;
class LoadContext;
}  // namespace Platform

namespace Quillfen {

// The check the game runs on every scene once it is built and before it wakes: the start,
// main and level scenes' needs and the lesson's, each on the scenes it is for.
void CheckGameScene(const Platform::Scene& scene, Platform::LoadContext& ctx);

}  // namespace Quillfen
