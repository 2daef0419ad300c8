/*
 * Swaps a sprite's colour on trigger events: the resting colour is taken from the sprite on
 * waking, an entering collider tagged Player sets the hover colour, and a leaving one puts the
 * resting colour back.
 */
#include "core/sprite_hover_controller.h"

#include "platform/camera/camera_director.h"
#include "platform/camera/virtual_camera.h"
#include "platform/content/fields.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/world.h"

namespace Quillfen::Core {

using namespace Platform;

void SpriteHoverController::Describe(Fields<SpriteHoverController>& f) {
  f.field("spriteRenderer", &SpriteHoverController::spriteRenderer)
      .field("hoverColor", &SpriteHoverController::hoverColor)
      .field("defaultColor", &SpriteHoverController::defaultColor);
}

void SpriteHoverController::Awake() {
  // Overwrites the loaded defaultColor, so the colour restored on exit is the one the sprite wakes
  // with.
  if (spriteRenderer) defaultColor = spriteRenderer->color;
}

void SpriteHoverController::OnTriggerEnter(Collider& other) {
  if (spriteRenderer && other.gameObject().CompareTag("Player")) spriteRenderer->color = hoverColor;
}

void SpriteHoverController::OnTriggerExit(Collider& other) {
  if (spriteRenderer && other.gameObject().CompareTag("Player"))
    spriteRenderer->color = defaultColor;
}

}  // namespace Quillfen::Core
