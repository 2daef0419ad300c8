/*
 * Ties together the saved settings, the host's sound and haptics flags and the string tables, and
 * stops time for the settings panel. The constructor applies the save and takes the host's key
 * callback; after that each setter changes the live value, writes the save and raises onChange.
 * The live values stay in the host and the strings, and the getters read them there.
 */
#include "core/player_settings.h"

#include "core/save_keys.h"
#include "core/settings_panel.h"
#include "platform/content/strings.h"
#include "platform/log/log.h"
#include "platform/save/save_store.h"

namespace Quillfen::Core {

using namespace Platform;

PlayerSettings::PlayerSettings(World& world, HostLink& host, Strings& strings,
                               std::string_view systemLanguage)
    : world_(world), host_(host), strings_(strings) {
  host_.soundOn = SaveKeys::Load(world_, SaveKeys::kSound, 1) != 0;
  host_.hapticsOn = SaveKeys::Load(world_, SaveKeys::kHaptics, 1) != 0;
  const std::string system = LanguageOfTag(systemLanguage);
  // A language is chosen before the saved one is tried, so there is one to show when the saved one
  // is refused.
  if (!strings_.SetLanguage(system) && !strings_.tables().empty())
    strings_.SetLanguage(strings_.tables().front().code);
  if (world_.save().HasKey(SaveKeys::kLanguage)) {
    const int saved = world_.save().GetInt(SaveKeys::kLanguage);
    // A language this build does not have (a newer build's, or a damaged value) is kept in
    // the save for the build that has it; this one shows the system's.
    if (!strings_.SetLanguage(UnpackLanguage(saved)))
      world_.log().Warning("Saved progress: language " + std::to_string(saved) +
                           " is none of this game's; showing " + strings_.language());
  }
  host_.onKey = [this](HostLink::Key key) { return HandleKey(key); };
}

// The callback captures this object, so it must be cleared here; the host has to outlive the
// settings.
PlayerSettings::~PlayerSettings() { host_.onKey = nullptr; }

bool PlayerSettings::soundOn() const { return host_.soundOn; }
bool PlayerSettings::hapticsOn() const { return host_.hapticsOn; }
const std::string& PlayerSettings::language() const { return strings_.language(); }

void PlayerSettings::SetSound(bool on) {
  host_.soundOn = on;
  world_.save().SetInt(SaveKeys::kSound, on ? 1 : 0);
  onChange.Invoke();
}

void PlayerSettings::SetHaptics(bool on) {
  host_.hapticsOn = on;
  world_.save().SetInt(SaveKeys::kHaptics, on ? 1 : 0);
  onChange.Invoke();
}

// With tables en, de, ja and de showing, i is 1 and next becomes 2, ja; from ja, (2 + 1) % 3 gives
// 0, en. A current language found in no table also leads to the first.
void PlayerSettings::NextLanguage() {
  const auto& tables = strings_.tables();
  if (tables.empty()) return;
  size_t next = 0;
  for (size_t i = 0; i < tables.size(); ++i)
    if (tables[i].code == strings_.language()) next = (i + 1) % tables.size();
  strings_.SetLanguage(tables[next].code);
  world_.save().SetInt(SaveKeys::kLanguage, PackLanguage(tables[next].code));
  onChange.Invoke();
}

void PlayerSettings::Pause() {
  // A second Pause would store 0 in scaleBefore_, and Resume would then leave time standing still.
  if (paused_) return;
  paused_ = true;
  scaleBefore_ = world_.time().timeScale;
  world_.time().timeScale = 0;
  onChange.Invoke();
}

void PlayerSettings::Resume() {
  if (!paused_) return;
  paused_ = false;
  world_.time().timeScale = scaleBefore_;
  onChange.Invoke();
}

// Returns whether the key was used up here. With the panel showing, Back asks the host to quit, or
// closes the panel where the host cannot quit.
bool PlayerSettings::HandleKey(HostLink::Key key) {
  switch (key) {
    case HostLink::Key::Mute:
      SetSound(!soundOn());
      return true;
    case HostLink::Key::Back: {
      // Before the main scene there is no panel: Back quits at once.
      SettingsPanel* panel = world_.FindObjectOfType<SettingsPanel>(true);
      if (!panel || !panel->isActiveAndEnabled()) return false;
      if (!panel->open()) {
        panel->Open();
      } else if (host_.canQuit) {
        host_.quitRequested = true;
      } else {
        panel->Close();
      }
      return true;
    }
  }
  return false;
}

// Takes the leading letters in lower case: "ja-JP" stops at the hyphen and gives "ja", while "C"
// is too short and "POSIX" too long, so both give an empty string.
std::string PlayerSettings::LanguageOfTag(std::string_view tag) {
  std::string code;
  for (const char c : tag) {
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower < 'a' || lower > 'z') break;
    code += lower;
  }
  return code.size() >= 2 && code.size() <= 3 ? code : std::string();
}

// Each letter takes one byte, the first highest: "en" is 101 * 256 + 110 = 25966. Three letters
// fit easily in an int, and no valid code packs to 0, which leaves 0 free to mean none.
int PlayerSettings::PackLanguage(std::string_view code) {
  if (code.size() < 2 || code.size() > 3) return 0;
  int packed = 0;
  for (const char c : code) {
    if (c < 'a' || c > 'z') return 0;
    packed = packed * 256 + c;
  }
  return packed;
}

// The lowest byte is the last letter, so each one goes in at the front. Packing the result again
// rejects wrong lengths and bytes outside a to z; zero and negative values skip the loop and give
// an empty string.
std::string PlayerSettings::UnpackLanguage(int packed) {
  std::string code;
  for (; packed > 0; packed /= 256) code.insert(code.begin(), static_cast<char>(packed % 256));
  return PackLanguage(code) != 0 ? code : std::string();
}

}  // namespace Quillfen::Core
