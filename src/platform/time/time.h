#pragma once

#include <cstdint>

namespace Platform {

// The clock the game reads. Scaled time drives frame callbacks, routines and
// tweens; a time scale of 0 stands all of them still.
struct Time {
  float deltaTime = 0;          // scaled; the fixed step inside fixed-step callbacks
  float unscaledDeltaTime = 0;  // what the host measured
  float fixedDeltaTime = 0.02f;
  float timeScale = 1;
  float maximumDeltaTime = 1.0f / 3.0f;  // a long stall never turns into a burst of fixed steps
  double time = 0;                       // scaled seconds since the world began
  double unscaledTime = 0;
  double fixedTime = 0;
  int64_t frameCount = 0;
  int64_t fixedStepCount = 0;
  int targetFrameRate = -1;
  bool inFixedStep = false;
};

}  // namespace Platform
