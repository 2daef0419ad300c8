#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/feedback/feedback_log.h"
#include "platform/scene/world.h"

namespace Quillfen::App {

// The feedback sounds, made in code and mixed on the main thread into SDL's audio queue.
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
  void SetMuted(bool muted) { muted_ = muted; }
  bool muted() const { return muted_; }

 private:
  struct Voice {
    const std::vector<float>* samples;
    size_t at = 0;
    float gain = 1;
  };

  Sound(Platform::World& world, SDL_AudioDeviceID device, int rate);
  void Play(const std::string& name, float intensity);

  Platform::FeedbackLog* log_ = nullptr;
  Platform::ListenerId listener_ = 0;
  SDL_AudioDeviceID device_ = 0;
  int rate_ = 44100;
  bool muted_ = false;
  std::map<std::string, std::vector<float>> bank_;
  std::vector<Voice> voices_;
  std::vector<float> mix_;
};

}  // namespace Quillfen::App
