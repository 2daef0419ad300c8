/*
 * Connects the panel's buttons to PlayerSettings and HostLink, and holds the game paused while the
 * panel shows. Awake wires the buttons and subscribes to onChange; a click changes a setting, and
 * the signal it raises comes back to Refresh, which rewrites the captions. Whether the panel is
 * open is read from the panel object's active flag, not kept separately. The settings are fetched
 * at each use and may be absent.
 */
#include "core/settings_panel.h"

#include "core/player_settings.h"
#include "platform/content/fields.h"
#include "platform/host/host_link.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/text.h"

namespace Quillfen::Core {

using namespace Platform;

void SettingsPanel::Describe(Fields<SettingsPanel>& f) {
  f.field("panel", &SettingsPanel::panel)
      .field("pauseButton", &SettingsPanel::pauseButton)
      .field("resumeButton", &SettingsPanel::resumeButton)
      .field("soundButton", &SettingsPanel::soundButton)
      .field("soundText", &SettingsPanel::soundText)
      .field("hapticsButton", &SettingsPanel::hapticsButton)
      .field("hapticsText", &SettingsPanel::hapticsText)
      .field("languageButton", &SettingsPanel::languageButton)
      .field("quitButton", &SettingsPanel::quitButton)
      .method("Open", &SettingsPanel::Open)
      .method("Close", &SettingsPanel::Close);
}

PlayerSettings* SettingsPanel::settings() const { return world().Get<PlayerSettings>(); }

void SettingsPanel::Awake() {
  if (Button* pause = pauseButton.get()) {
    // The panel opens as the finger goes down, before the stick can take that touch: with
    // time standing still from then on, it never does.
    auto& trigger = pause->gameObject().AddComponent<EventTrigger>();
    // This listener is added without an owner, so it holds a reference and tests it before use.
    Ref<SettingsPanel> self(this);
    trigger.AddListener(EventTriggerType::PointerDown, [self] {
      if (self) self->Open();
    });
  }
  if (resumeButton)
    resumeButton->onClick.AddListener(this, [](SettingsPanel& self) { self.Close(); });
  if (soundButton)
    soundButton->onClick.AddListener(this, [](SettingsPanel& self) {
      if (PlayerSettings* s = self.settings()) s->SetSound(!s->soundOn());
    });
  if (hapticsButton)
    hapticsButton->onClick.AddListener(this, [](SettingsPanel& self) {
      if (PlayerSettings* s = self.settings()) s->SetHaptics(!s->hapticsOn());
    });
  if (languageButton)
    languageButton->onClick.AddListener(this, [](SettingsPanel& self) {
      if (PlayerSettings* s = self.settings()) s->NextLanguage();
    });
  if (quitButton)
    quitButton->onClick.AddListener(this, [](SettingsPanel& self) {
      if (HostLink* host = self.world().Get<HostLink>(); host && host->canQuit)
        host->quitRequested = true;
    });
  if (PlayerSettings* s = settings()) {
    Ref<SettingsPanel> self(this);
    // The handle is kept for OnDestroy to remove the listener, since the settings belong to the
    // world and can outlive this panel.
    changed_ = s->onChange.AddListener([self] {
      if (self) self->Refresh();
    });
  }
  // Sets the first captions, as the subscription alone brings none until something changes.
  Refresh();
}

void SettingsPanel::OnDestroy() {
  if (PlayerSettings* s = settings()) {
    s->onChange.RemoveListener(changed_);
    // Leaving the main scene with the panel open must not leave the game still.
    if (open()) s->Resume();
  }
}

// A missing panel object counts as closed.
bool SettingsPanel::open() const { return panel && panel->activeSelf(); }

void SettingsPanel::Open() {
  // Both the pause button and the Back key lead here; a panel already showing is left alone.
  if (open()) return;
  // Set on opening, not before, so that a window's world and its headless replay stay alike.
  const HostLink* host = world().Get<HostLink>();
  // Without a host, or with one that cannot quit, the quit button is hidden.
  if (quitButton) quitButton->gameObject().SetActive(host && host->canQuit);
  if (panel) panel->SetActive(true);
  if (PlayerSettings* s = settings()) s->Pause();
  Refresh();
}

void SettingsPanel::Close() {
  // Keeps Pause and Resume paired: a Close while the panel is hidden does not touch the time
  // scale.
  if (!open()) return;
  if (panel) panel->SetActive(false);
  if (PlayerSettings* s = settings()) s->Resume();
}

// Runs after every onChange, so also after a language change or a pause. Without PlayerSettings
// both captions read as on, like the defaults of a save that has no settings.
void SettingsPanel::Refresh() {
  const PlayerSettings* s = settings();
  if (soundText) soundText->Show(!s || s->soundOn() ? "settings.sound.on" : "settings.sound.off");
  if (hapticsText)
    hapticsText->Show(!s || s->hapticsOn() ? "settings.haptics.on" : "settings.haptics.off");
}

}  // namespace Quillfen::Core
