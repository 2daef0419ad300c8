/*
 * Puts the UI, camera, feedback and render types into the registry it is given, one Add call for
 * each class. Add takes the class as a template argument, which is why the header of each type is
 * included here.
 */
#include "platform/render/presentation_types.h"

#include "platform/camera/camera.h"
#include "platform/camera/camera_director.h"
#include "platform/camera/virtual_camera.h"
#include "platform/content/asset_database.h"
#include "platform/feedback/feedback_player.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/outline.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/sprite_shape.h"
#include "platform/render/text_mesh.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"

namespace Platform {

void RegisterPresentationTypes(TypeRegistry& types) {
  types.Add<Canvas>();
  types.Add<UiRect>();
  types.Add<Image>();
  types.Add<Text>();
  types.Add<Slider>();
  types.Add<Button>();
  types.Add<LayoutGroup>();
  types.Add<EventTrigger>();
  types.Add<Camera>();
  types.Add<VirtualCamera>();
  types.Add<CameraDirector>();
  types.Add<FeedbackPlayer>();
  // Unlike the mesh and sprite renderers, this is a DataAsset, loaded from a file of its own and
  // shared.
  types.Add<Material>();
  types.Add<MeshRenderer>();
  types.Add<SpriteRenderer>();
  types.Add<SpriteShape>();
  // Registered apart from SpriteShape: one holds the spline, the other draws it.
  types.Add<SpriteShapeRenderer>();
  types.Add<Outline>();
  types.Add<TextMesh>();
}

}  // namespace Platform
