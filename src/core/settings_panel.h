#pragma once

#include "platform/content/reflect.h"
#include "platform/scene/game_object.h"
#include "platform/signal/signal.h"

namespace Platform {
class Button;
class Text;
}  // namespace Platform

namespace Quillfen::Core {

class PlayerSettings;

// The HUD's pause button and the settings panel it opens (as soon as a finger goes down on it):
// sound on or off, haptics on or off, the language, back to the game and, where the host can,
// quitting. While the panel is open the game holds still (PlayerSettings::Pause) and the panel,
// drawn in front of every other canvas and covering the screen, takes every touch.
class SettingsPanel : public Platform::Reflect<SettingsPanel> {
 public:
  static constexpr const char* kTypeName = "SettingsPanel";
  static void Describe(Platform::Fields<SettingsPanel>& f);

  Platform::Ref<Platform::GameObject> panel;  // shown while open
  Platform::Ref<Platform::Button> pauseButton;
  Platform::Ref<Platform::Button> resumeButton;
  Platform::Ref<Platform::Button> soundButton;
  Platform::Ref<Platform::Text> soundText;
  Platform::Ref<Platform::Button> hapticsButton;
  Platform::Ref<Platform::Text> hapticsText;
  Platform::Ref<Platform::Button> languageButton;
  Platform::Ref<Platform::Button> quitButton;  // hidden where the host cannot quit

  void Open();
  void Close();
  bool open() const;

  void Awake() override;
  void OnDestroy() override;

 private:
  PlayerSettings* settings() const;
  void Refresh();

  Platform::ListenerId changed_ = 0;
};

}  // namespace Quillfen::Core
