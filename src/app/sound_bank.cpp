/*
 * Builds each feedback sound from layers of gliding tones and filtered noise. The name picks a
 * recipe, and its helper calls add into one buffer that grows to the end of the latest layer, so
 * layers may overlap and come in any order. Times are in seconds and turned into samples by the
 * rate, which keeps pitch and length the same on any device.
 */
#include "app/sound_bank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/math/mathf.h"

namespace Quillfen::App {

using namespace Platform;

namespace {

// A tone whose pitch glides from `from` to `to` Hz, with a quick attack and an exponential
// decay; `square` adds odd harmonics for a brighter, gamier sound.
void AddTone(std::vector<float>& out, int rate, float start, float length, float from, float to,
             float gain, float decay, float square = 0) {
  const size_t first = static_cast<size_t>(start * static_cast<float>(rate));
  const size_t count = static_cast<size_t>(length * static_cast<float>(rate));
  // Only grows, since a shorter layer must not cut off one already written.
  if (out.size() < first + count) out.resize(first + count, 0);
  double phase = 0;
  for (size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    const float f = from + (to - from) * (t / length);
    // Summing a step per sample keeps the wave continuous while the pitch glides; sine of time
    // times the current pitch would sweep too far.
    phase += 2 * kPi * f / static_cast<float>(rate);
    const float s = static_cast<float>(std::sin(phase));
    const float wave = s + square * (static_cast<float>(std::sin(3 * phase)) / 3 +
                                     static_cast<float>(std::sin(5 * phase)) / 5);
    // The gain rises over 4 ms, about 176 samples at 44100 Hz, because a sudden start would click.
    const float envelope = std::min(1.0f, t / 0.004f) * std::exp(-decay * t);
    out[first + i] += wave * envelope * gain;
  }
}

// Noise through a one-pole low-pass, for clacks, thuds and swishes.
void AddNoise(std::vector<float>& out, int rate, float start, float length, float smooth,
              float gain, float decay) {
  const size_t first = static_cast<size_t>(start * static_cast<float>(rate));
  const size_t count = static_cast<size_t>(length * static_cast<float>(rate));
  if (out.size() < first + count) out.resize(first + count, 0);
  // A fixed seed makes the same noise on every call.
  uint32_t seed = 22222;
  float low = 0;
  for (size_t i = 0; i < count; ++i) {
    seed = seed * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly and map to -1 up to just below 1.
    const float white = static_cast<float>(seed >> 8) / static_cast<float>(1 << 24) * 2 - 1;
    // A smooth of 1 would pass the noise unchanged; trash's 0.15 dulls it far more than clack's
    // 0.8.
    low += (white - low) * smooth;
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    out[first + i] += low * gain * std::exp(-decay * t);
  }
}

}  // namespace

std::vector<float> SynthesiseSound(const std::string& name, int rate) {
  std::vector<float> s;
  if (name == "pick") {
    AddTone(s, rate, 0, 0.09f, 520, 980, 0.35f, 30, 0.3f);
  } else if (name == "place") {
    AddTone(s, rate, 0, 0.14f, 190, 90, 0.5f, 28);
    AddNoise(s, rate, 0, 0.04f, 0.5f, 0.25f, 80);
  } else if (name == "clack") {
    AddNoise(s, rate, 0, 0.05f, 0.8f, 0.4f, 90);
    AddTone(s, rate, 0, 0.06f, 1500, 1300, 0.2f, 70);
  } else if (name == "pop") {
    AddTone(s, rate, 0, 0.1f, 760, 320, 0.4f, 35);
  } else if (name == "trash") {
    AddNoise(s, rate, 0, 0.32f, 0.15f, 0.6f, 9);
    AddTone(s, rate, 0, 0.25f, 300, 120, 0.2f, 12);
  } else if (name == "upgrade") {
    const float notes[] = {523.3f, 659.3f, 784.0f, 1046.5f};
    // Notes start 0.06 s apart but last 0.16 s, so they overlap, ending at 0.34 s.
    for (int i = 0; i < 4; ++i)
      AddTone(s, rate, 0.06f * static_cast<float>(i), 0.16f, notes[i], notes[i], 0.22f, 14, 0.4f);
  } else if (name == "win") {
    const float notes[] = {523.3f, 659.3f, 784.0f, 1046.5f};
    // The last note starts at 0.33 s and rings for 0.6 s with a slower decay, ending at 0.93 s.
    for (int i = 0; i < 4; ++i)
      AddTone(s, rate, 0.11f * static_cast<float>(i), i == 3 ? 0.6f : 0.2f, notes[i], notes[i],
              0.22f, i == 3 ? 4.0f : 10.0f, 0.4f);
  } else if (name == "lose") {
    const float notes[] = {392.0f, 329.6f, 261.6f};
    // Each note sags 3 percent in pitch, the first from 392 to about 380 Hz.
    for (int i = 0; i < 3; ++i)
      AddTone(s, rate, 0.16f * static_cast<float>(i), i == 2 ? 0.5f : 0.2f, notes[i],
              notes[i] * 0.97f, 0.22f, 6, 0.2f);
  } else {
    AddTone(s, rate, 0, 0.04f, 900, 700, 0.25f, 60);
  }
  return s;
}

}  // namespace Quillfen::App
