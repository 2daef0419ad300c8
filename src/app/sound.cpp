/*
 * Plays the world's sound feedbacks through an SDL queue. Opening prepares the named sounds up
 * front; a feedback play then only adds a voice that points into the bank, and the per-frame
 * update mixes the voices and tops up the queue. The listener and the update share the voice list
 * without a lock, so both have to run on one thread.
 */
#include "app/sound.h"

#include <algorithm>
#include <cmath>

#include "app/sound_bank.h"
#include "platform/math/mathf.h"

namespace Quillfen::App {

using namespace Platform;

namespace {

constexpr float kAhead = 0.06f;  // seconds of sound kept queued
constexpr size_t kMaxVoices = 24;

}  // namespace

std::unique_ptr<Sound> Sound::Open(World& world, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = SDL_GetError();
    return nullptr;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;
  // With no changes allowed, SDL converts for the device, so the mixer can rely on mono floats.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    *error = SDL_GetError();
    // No Sound exists yet whose destructor would undo the init.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<Sound> sound(new Sound(world, device, have.freq));
  SDL_PauseAudioDevice(device, 0);
  return sound;
}

Sound::Sound(World& world, SDL_AudioDeviceID device, int rate)
    : log_(world.Get<FeedbackLog>()), host_(world.Get<HostLink>()), device_(device), rate_(rate) {
  for (const char* name : kSoundNames) bank_[name] = SynthesiseSound(name, rate_);
  if (log_) {
    listener_ = log_->onPlay.AddListener([this](const FeedbackPlay& play) {
      for (const Feedback& f : play.feedbacks)
        if (f.kind == FeedbackKind::Sound) Play(f.name, f.intensity);
    });
  }
}

Sound::~Sound() {
  if (log_) log_->onPlay.RemoveListener(listener_);
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Sound::Play(const std::string& name, float intensity) {
  // At 24 voices a new sound is dropped and the playing ones go on.
  if (muted() || voices_.size() >= kMaxVoices) return;
  auto it = bank_.find(name);
  if (it == bank_.end()) it = bank_.find("");
  voices_.push_back({&it->second, 0, Clamp(intensity, 0, 2)});
}

void Sound::Update() {
  const size_t queued = SDL_GetQueuedAudioSize(device_) / sizeof(float);
  const size_t wanted = static_cast<size_t>(kAhead * static_cast<float>(rate_));
  if (queued >= wanted) return;
  // At 44100 Hz the target is about 2646 samples, so with 2000 still queued this mixes about 646.
  mix_.assign(wanted - queued, 0);
  for (Voice& v : voices_) {
    const size_t n = std::min(mix_.size(), v.samples->size() - v.at);
    for (size_t i = 0; i < n; ++i) mix_[i] += (*v.samples)[v.at + i] * v.gain;
    v.at += n;
  }
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [](const Voice& v) { return v.at >= v.samples->size(); }),
                voices_.end());
  // A soft limit, so a whole chain falling at once stays loud without cracking.
  const bool silent = muted();
  // Muting queues zeros while the voices still advance, so a sound cut off by it does not resume
  // later.
  for (float& s : mix_) s = silent ? 0 : std::tanh(s);
  SDL_QueueAudio(device_, mix_.data(), static_cast<Uint32>(mix_.size() * sizeof(float)));
}

}  // namespace Quillfen::App
