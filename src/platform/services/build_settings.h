#pragma once

#include <optional>
#include <string>

#include "platform/log/log.h"

namespace Platform {

// Keys and tokens for the service SDKs, from a settings file that is kept out
// of the repository (config/build-settings.example.json shows the shape).
struct BuildSettings {
  std::string adsSdkKey;
  std::string attributionAndroidToken;
  std::string attributionIosToken;

  // Reads {"adsSdkKey": "...", "attribution": {"androidAppToken": "...",
  // "iosAppToken": "..."}}. A missing or bad file gives nullopt and one error
  // naming the file and the JSON location; no value is ever written to the log.
  static std::optional<BuildSettings> Load(const std::string& path, Log& log);
};

}  // namespace Platform
