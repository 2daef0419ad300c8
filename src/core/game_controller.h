#pragma once

#include "platform/content/reflect.h"
#include "platform/scene/game_object.h"
#include "platform/signal/signal.h"

namespace Platform {
class Button;
}

namespace Quillfen::Core {

// The game-wide state every subsystem consults: whether play is running and
// the balance of hard currency, which it keeps in the saved progress.
class GameController : public Platform::Reflect<GameController> {
 public:
  static constexpr const char* kTypeName = "GameController";
  static void Describe(Platform::Fields<GameController>& f);

  static GameController* instance;

  Platform::Signal<bool> OnToggleGame;
  Platform::Signal<bool> OnHardCurrencyChange;  // true when currency was earned

  bool IsRunning() const { return isRunning; }
  int HardCurrency() const { return hardCurrency; }

  void ToggleGame(bool running);
  void AddHardCurrency(int currency);

  // Enable or disable a button, fading its direct children in or out on request.
  void SetButtonInteractable(Platform::Button& button, bool showText);
  void SetButtonUninteractable(Platform::Button& button, bool hideText);
  // Rebuilds every layout group on root and its active descendants, root first.
  void RefreshLayoutGroupsImmediateAndRecursive(Platform::GameObject& root);

  void Awake() override;
  void OnDestroy() override;

 private:
  void LoadGame();
  void SetChildrenAlpha(Platform::Button& button, float alpha);

  bool isRunning = true;
  int hardCurrency = 0;
};

}  // namespace Quillfen::Core
