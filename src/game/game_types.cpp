/*
 * Fills the registry with the component types of the engine and the game. Boot calls it before the
 * asset database receives the registry and before the first scene is loaded, so the names are
 * known by the time content is read. A new type that content should name needs its header included
 * above and an Add line here, since the template is given the type itself.
 */
#include "core/adjust_manager.h"
#include "core/area_arrow_controller.h"
#include "core/area_trigger.h"
#include "core/game_controller.h"
#include "core/hard_currency_ui.h"
#include "core/look_at_camera.h"
#include "core/one_point_controller.h"
#include "core/player_stack_object.h"
#include "core/progress_display.h"
#include "core/settings_panel.h"
#include "core/sprite_hover_controller.h"
#include "core/start_controller.h"
#include "domino/domino_asset.h"
#include "domino/domino_chain_controller.h"
#include "domino/domino_controller.h"
#include "domino/domino_creator_test.h"
#include "domino/domino_slot_controller.h"
#include "domino/line.h"
#include "game/game.h"
#include "guidance/chain_framing.h"
#include "guidance/fill_guide.h"
#include "guidance/on_boarding_controller.h"
#include "level/level_complete_trigger.h"
#include "level/level_controller.h"
#include "level/level_selector.h"
#include "level/level_text.h"
#include "platform/anim/animator.h"
#include "platform/feedback/effect.h"
#include "platform/physics/physics.h"
#include "platform/render/presentation_types.h"
#include "player/joystick_controller.h"
#include "player/joystick_editor_controller.h"
#include "player/player_animator_controller.h"
#include "player/player_controller.h"
#include "stack/domino_stack_area_controller.h"
#include "stack/player_stack_controller.h"
#include "stack/stack_area_controller.h"
#include "stack/trash_area_controller.h"
#include "upgrade/upgrade_trigger_controller.h"
#include "upgrade/upgrade_ui_controller.h"

namespace Quillfen {

void RegisterGameTypes(Platform::TypeRegistry& types) {
  Platform::RegisterPhysicsTypes(types);
  Platform::RegisterPresentationTypes(types);
  types.Add<Platform::Animator>();
  types.Add<Platform::Effect>();

  types.Add<Core::GameController>();
  types.Add<Core::StartController>();
  types.Add<Core::AdjustManager>();
  types.Add<Core::HardCurrencyUI>();
  types.Add<Core::OnePointController>();
  types.Add<Core::SettingsPanel>();
  types.Add<Core::LookAtCamera>();
  types.Add<Core::SpriteHoverController>();
  types.Add<Core::AreaArrowController>();
  types.Add<LevelModule::LevelSelector>();
  types.Add<LevelModule::LevelText>();
  types.Add<LevelController>();
  types.Add<LevelCompleteTrigger>();
  types.Add<JoystickModule::JoystickController>();
  types.Add<JoystickModule::JoystickEditorController>();
  types.Add<ThirdPersonModule::PlayerController>();
  types.Add<ThirdPersonModule::PlayerAnimatorController>();
  // AreaTrigger and the domino types are declared outside the Quillfen namespace; the unqualified
  // names still resolve, because lookup goes on from Quillfen to the global scope.
  types.Add<AreaTrigger>();
  types.Add<ProgressDisplay>();
  // Besides being named by content, this type is looked up on a domino by
  // DominoSlotController::Seat, which skips that step when the domino has none.
  types.Add<StackModule::PlayerStackObject>();
  types.Add<StackModule::StackAreaController>();
  types.Add<DominoStackAreaController>();
  types.Add<StackModule::PlayerStackController>();
  types.Add<StackModule::TrashAreaController>();
  types.Add<DominoAsset>();
  types.Add<DominoSlotController>();
  // A slot searches its parents for this type in Awake and enlists there, so chains and slots are
  // both needed for a slot to be counted.
  types.Add<DominoChainController>();
  types.Add<DominoController>();
  // Despite its name this belongs to the running game: its Start turns a field of dominoes, or
  // builds it first.
  types.Add<DominoCreatorTest>();
  types.Add<Line>();
  types.Add<UpgradeUIController>();
  types.Add<UpgradeTriggerController>();
  types.Add<OnBoardingController>();
  types.Add<Guidance::FillGuide>();
  types.Add<Guidance::ChainFraming>();
}

}  // namespace Quillfen
