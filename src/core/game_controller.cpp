/*
 * Holds the running flag and the hard currency balance, and tells listeners through signals when
 * either is set. Awake publishes the object as the static instance and reads the saved balance;
 * from then on AddHardCurrency updates the field, the save and the listeners, in that order. The
 * button and layout helpers keep no state and work only on the objects they are given.
 */
#include "core/game_controller.h"

#include "core/save_keys.h"
#include "platform/content/fields.h"
#include "platform/math/mathf.h"
#include "platform/save/save_store.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/text.h"

namespace Quillfen::Core {

using namespace Platform;

GameController* GameController::instance = nullptr;

void GameController::Describe(Fields<GameController>& f) {
  f.field("isRunning", &GameController::isRunning)
      .field("hardCurrency", &GameController::hardCurrency)
      .field("OnToggleGame", &GameController::OnToggleGame)
      .field("OnHardCurrencyChange", &GameController::OnHardCurrencyChange);
}

void GameController::Awake() {
  instance = this;
  LoadGame();
  world().time().targetFrameRate = 60;
}

// Clears the pointer only while it is still this object's, so a controller that awoke later stays
// published.
void GameController::OnDestroy() {
  if (instance == this) instance = nullptr;
}

// An existing balance goes through SaveKeys::Load, which brings it into range; a save without one
// gets an explicit 0.
void GameController::LoadGame() {
  SaveStore& save = world().save();
  if (save.HasKey(SaveKeys::kHardCurrency)) {
    hardCurrency = SaveKeys::Load(world(), SaveKeys::kHardCurrency);
  } else {
    save.SetInt(SaveKeys::kHardCurrency, 0);
  }
}

void GameController::ToggleGame(bool running) {
  isRunning = running;
  OnToggleGame.Invoke(running);
}

void GameController::AddHardCurrency(int currency) {
  hardCurrency = SaturatingAdd(hardCurrency, currency);
  // The save must be written before the signal: HardCurrencyUI reads the number from the save, not
  // from this object. An amount of -5 sends false, so the counter changes without a punch.
  world().save().SetInt(SaveKeys::kHardCurrency, hardCurrency);
  OnHardCurrencyChange.Invoke(currency > 0);
}

void GameController::SetChildrenAlpha(Button& button, float alpha) {
  GameObject& go = button.gameObject();
  for (int i = 0; i < go.childCount(); ++i) {
    GameObject* child = go.GetChild(i);
    if (auto* image = child->GetComponent<Image>()) image->color.a = alpha;
    if (auto* text = child->GetComponent<Text>()) text->color.a = alpha;
  }
}

void GameController::SetButtonInteractable(Button& button, bool showText) {
  button.SetInteractable(true);
  if (showText) SetChildrenAlpha(button, 1.0f);
}

void GameController::SetButtonUninteractable(Button& button, bool hideText) {
  if (hideText) SetChildrenAlpha(button, 0.4f);
  button.SetInteractable(false);
}

// All groups are gathered before the first Rebuild, with root's own at the front of the list.
void GameController::RefreshLayoutGroupsImmediateAndRecursive(GameObject& root) {
  std::vector<LayoutGroup*> groups = root.GetComponents<LayoutGroup>();
  for (GameObject* child : root.children()) {
    child->Visit(false, [&](const GameObject& go) {
      go.AppendComponents(groups);
      return true;
    });
  }
  for (LayoutGroup* group : groups) group->Rebuild();
}

}  // namespace Quillfen::Core
