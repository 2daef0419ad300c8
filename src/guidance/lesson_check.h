#pragma once

namespace Platform {
class Scene;
class LoadContext;
}  // namespace Platform

namespace Quillfen::Guidance {

// The first level's lesson has the player fill its chain with as many dominoes as the lesson
// waits for; a first level whose lesson chain lays out fewer slots is refused with a
// ContentError at the lesson, before it wakes, instead of leaving a new player waiting for a
// step that never comes. Later levels only resume the lesson's last steps; they pass, as do
// other scenes.
void CheckLessonScene(const Platform::Scene& scene, Platform::LoadContext& ctx);

}  // namespace Quillfen::Guidance
