#include "platform/save/data_dir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace Platform {

namespace {

// Relative values are ignored, as the XDG base-directory rules ask: they would
// resolve against whatever folder the game happened to start in.
std::string AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

}  // namespace

std::string DefaultDataDir() {
  if (std::string xdg = AbsoluteEnv("XDG_DATA_HOME"); !xdg.empty()) return xdg + "/dominoes";
  if (std::string home = AbsoluteEnv("HOME"); !home.empty()) return home + "/.local/share/dominoes";
  return {};
}

bool EnsureDir(const std::string& path, std::string* error) {
  auto fail = [error](std::string why) {
    if (error != nullptr) *error = std::move(why);
    return false;
  };
  if (path.empty()) return fail("no folder given");
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) return fail(path + ": " + ec.message());
  if (!std::filesystem::is_directory(path, ec)) return fail(path + ": not a folder");
  return true;
}

}  // namespace Platform
