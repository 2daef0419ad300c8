#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/feedback/feedback_log.h"
#include "platform/host/host_link.h"
#include "platform/scene/world.h"

namespace Quillfen::App {

// The feedback sounds, made in code and mixed on the main thread into SDL's audio queue; silent
// while the player has the sound off.
class Sound {
 public:
  // Null and SDL's message when there is no audio device. Listens to the world's feedback
  // plays until destroyed; the world must outlive this.
  static std::unique_ptr<Sound> Open(Platform::World& world, std::string* error);
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // Once a frame: keeps a few frames of mixed sound queued ahead of the device.
  void Update();

 private:
  struct Voice {
    const std::vector<float>* samples;
    size_t at = 0;
    float gain = 1;
  };

  Sound(Platform::World& world, SDL_AudioDeviceID device, int rate);
  void Play(const std::string& name, float intensity);
  bool muted() const { return host_ && !host_->soundOn; }

  Platform::FeedbackLog* log_ = nullptr;
  Platform::ListenerId listener_ = 0;
  const Platform::HostLink* host_ = nullptr;  // whether the player wants sound
  SDL_AudioDeviceID device_ = 0;
  int rate_ = 44100;
  std::map<std::string, std::vector<float>> bank_;
  std::vector<Voice> voices_;
  std::vector<float> mix_;
};

}  // namespace Quillfen::App
