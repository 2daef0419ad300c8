#pragma once

#include <string>
#include <string_view>

#include "platform/host/host_link.h"
#include "platform/scene/world.h"
#include "platform/signal/signal.h"

namespace Platform {
class Strings;
}

namespace Quillfen::Core {

// What the player chose in the settings panel (sound, haptics, language), kept in the saved
// progress and handed to the host and the strings; and the pause that holds the game still
// while the panel is open. A save without the settings plays with sound and haptics on, in
// the system's language (the first of the strings' languages when the system's is none of
// them), until the player picks one.
class PlayerSettings : public Platform::Subsystem {
 public:
  // Reads the saved settings and applies them. `systemLanguage` is a locale or language tag
  // such as "de_DE.UTF-8" or "ja-JP".
  PlayerSettings(Platform::World& world, Platform::HostLink& host, Platform::Strings& strings,
                 std::string_view systemLanguage);
  ~PlayerSettings() override;
  PlayerSettings(const PlayerSettings&) = delete;
  PlayerSettings& operator=(const PlayerSettings&) = delete;

  bool soundOn() const;
  bool hapticsOn() const;
  const std::string& language() const;

  // Each saves the choice at once.
  void SetSound(bool on);
  void SetHaptics(bool on);
  // The next of the strings' languages, after the last the first.
  void NextLanguage();

  // Stands time still (touches still reach the UI) until Resume.
  void Pause();
  void Resume();
  bool paused() const { return paused_; }

  // Raised after any change of a setting or of the pause.
  Platform::Signal<> onChange;

  // The language code of a locale or language tag ("de_DE.UTF-8" -> "de"); empty for none.
  static std::string LanguageOfTag(std::string_view tag);
  // A language code as the save holds it ("en" -> 0x656E) and back; 0 and "" for what is not
  // a code of two or three lower-case letters.
  static int PackLanguage(std::string_view code);
  static std::string UnpackLanguage(int packed);

 private:
  bool HandleKey(Platform::HostLink::Key key);

  Platform::World& world_;
  Platform::HostLink& host_;
  Platform::Strings& strings_;
  bool paused_ = false;
  float scaleBefore_ = 1;
};

}  // namespace Quillfen::Core
