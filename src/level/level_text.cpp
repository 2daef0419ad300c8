/*
 * Reads the saved level index and writes it into the Text on the same object, once on waking and
 * again each time the label is enabled.
 */
#include "level/level_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>

#include "core/area_arrow_controller.h"
#include "core/game_controller.h"
#include "core/save_keys.h"
#include "domino/domino_chain_controller.h"
#include "level/level_check.h"
#include "platform/camera/camera_director.h"
#include "platform/camera/virtual_camera.h"
#include "platform/content/fields.h"
#include "platform/feedback/feedback_player.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/save/save_store.h"
#include "platform/scene/world.h"
#include "platform/services/services.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "player/player_controller.h"

namespace Quillfen::LevelModule {

using namespace Platform;
using Core::GameController;
using ThirdPersonModule::PlayerController;

void LevelText::Describe(Fields<LevelText>& f) {
  f.field("currentLevel", &LevelText::currentLevel);
}

void LevelText::LoadGame() {
  SaveStore& save = world().save();
  if (save.HasKey(Core::SaveKeys::kLevel)) {
    // Replaces the value set on the component, which counts only while nothing is saved; in that
    // case it becomes the save.
    currentLevel = Core::SaveKeys::Load(world(), Core::SaveKeys::kLevel);
  } else {
    save.SetInt(Core::SaveKeys::kLevel, currentLevel);
  }
}

void LevelText::Show() {
  // The index counts from 0, so 4 shows as 5. Without a Text nothing happens.
  if (text) text->Show(kCaptionKey, {std::to_string(currentLevel + 1)});
}

void LevelText::Awake() {
  LoadGame();
  // Has to be found before Show, which needs it.
  text = GetComponent<Text>();
  Show();
}

void LevelText::OnEnable() {
  // Read afresh, so a level saved while the label was disabled shows up.
  LoadGame();
  Show();
}

}  // namespace Quillfen::LevelModule
