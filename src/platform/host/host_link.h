#pragma once

#include <functional>

#include "platform/scene/world.h"

namespace Platform {

// What the game and the host that runs it (a window, a page, a headless run) tell each other
// besides frames and touches. The host sets what it can do and passes on its keys; the game
// sets what the player chose, which the host honours.
class HostLink : public Subsystem {
 public:
  enum class Key {
    Back,  // Esc on the desktop
    Mute,  // M on the desktop
  };

  // The host's side.
  bool canQuit = false;  // the host can end the game by itself (a desktop window can)

  // The game's side.
  bool soundOn = true;
  bool hapticsOn = true;
  bool quitRequested = false;  // the player asked to quit

  // What the game does with a host's key; false when nothing took it, and the host then does
  // what the key does without the game: Back quits, Mute switches the sound for this run.
  std::function<bool(Key)> onKey;

  bool Press(Key key) { return onKey && onKey(key); }
};

}  // namespace Platform
