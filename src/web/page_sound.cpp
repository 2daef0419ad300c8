/*
 * Synthesises the game's sounds at start-up, hands them to the page and then forwards each logged
 * feedback to it as a sound or a vibration.
 */
#include "web/page_sound.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "app/sound_bank.h"
#include "platform/host/host_link.h"

namespace Quillfen::Web {

using namespace Platform;

namespace {

constexpr int kRate = 44100;

// The page's side lives in dominoes-pre.js (Module.dominoesAudio).
EM_JS(void, PageAudioRegister, (const char* name, const float* samples, int count, int rate), {
  Module.dominoesAudio.register(UTF8ToString(name),
                                HEAPF32.slice(samples >> 2, (samples >> 2) + count), rate);
});
EM_JS(void, PageAudioPlay, (const char* name, float gain),
      { Module.dominoesAudio.play(UTF8ToString(name), gain); });
EM_JS(void, PageAudioUnlock, (), { Module.dominoesAudio.unlock(); });
EM_JS(void, PageVibrate, (int milliseconds), { Module.dominoesAudio.vibrate(milliseconds); });

}  // namespace

PageSound::PageSound(World& world) : log_(world.Get<FeedbackLog>()) {
  for (const char* name : App::kSoundNames) {
    // The page slices its own copy out of the heap, so this vector may die at the end of the
    // loop's turn.
    const std::vector<float> samples = App::SynthesiseSound(name, kRate);
    PageAudioRegister(name, samples.data(), static_cast<int>(samples.size()), kRate);
  }
  if (!log_) return;
  const HostLink* host = world.Get<HostLink>();
  // The host's switches are read at each play, so a changed setting counts from the next one; with
  // no host link both are on. Vibrations are held between 10 and 400 ms: a duration of 0.25 s
  // gives 250, a full second 400.
  listener_ = log_->onPlay.AddListener([host](const FeedbackPlay& play) {
    for (const Feedback& f : play.feedbacks) {
      if (f.kind == FeedbackKind::Sound && (!host || host->soundOn))
        PageAudioPlay(f.name.c_str(), std::clamp(f.intensity, 0.0f, 2.0f));
      if (f.kind == FeedbackKind::Haptic && (!host || host->hapticsOn))
        PageVibrate(static_cast<int>(std::lround(std::clamp(f.duration, 0.01f, 0.4f) * 1000)));
    }
  });
}

PageSound::~PageSound() {
  // Without a log the constructor never subscribed, so there is nothing to remove.
  if (log_) log_->onPlay.RemoveListener(listener_);
}

void PageSound::Unlock() { PageAudioUnlock(); }

}  // namespace Quillfen::Web
