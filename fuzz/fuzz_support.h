#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/game.h"
#include "platform/content/asset_database.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"

// A folder of its own for one fuzz target's files, made once per process and
// left to the system's temporary directory.
inline const std::string& FuzzDir() {
  static const std::string dir = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "dominoes-fuzz.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return dir;
}

inline void WriteBytes(const std::string& file, const uint8_t* data, size_t size) {
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The shipped content with one file of it replaced by the fuzzed bytes: the
// other files are links to the real ones, so that references resolve.
inline std::string ContentWith(const std::string& path, const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  static const std::string root = [] {
    const std::string dir = FuzzDir() + "/assets";
    for (const char* part : {"Prefabs", "Dominoes", "Materials", "Sprites", "Scenes"}) {
      fs::create_directories(dir + "/" + part);
      for (const auto& entry :
           fs::recursive_directory_iterator(DOMINOES_ASSETS_DIR "/" + std::string(part))) {
        const fs::path relative = fs::relative(entry.path(), DOMINOES_ASSETS_DIR);
        if (entry.is_directory()) {
          fs::create_directories(dir / relative);
        } else {
          fs::create_symlink(entry.path(), dir / relative);
        }
      }
    }
    fs::create_symlink(DOMINOES_ASSETS_DIR "/ProjectSettings.json", dir + "/ProjectSettings.json");
    return dir;
  }();
  WriteBytes(root + "/" + path + ".json", data, size);
  return root;
}

// A world with every game type and the shipped content, in which the fuzzed
// bytes stand for assets/<path>.json. Nothing in it is ever woken.
struct FuzzContent {
  FuzzContent(const std::string& path, const uint8_t* data, size_t size)
      : assets(world.AddSubsystem<Platform::AssetDatabase>(world, Types(),
                                                           ContentWith(path, data, size))) {}

  static const Platform::TypeRegistry& Types() {
    static const Platform::TypeRegistry types = [] {
      Platform::TypeRegistry t;
      Quillfen::RegisterGameTypes(t);
      return t;
    }();
    return types;
  }

  Platform::Log log{false};
  Platform::World world{Platform::WorldContext{&log}};
  Platform::AssetDatabase& assets;
};
