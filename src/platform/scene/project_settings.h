/*
 * Names 32 layers, lists the known tags and stores a layer collision matrix as one bit mask per
 * layer, with every pair colliding at first.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Layers and tags by name, and which layers collide with which.
struct ProjectSettings {
  std::array<std::string, 32> layers{"Default", "TransparentFX", "Ignore Raycast",
                                     "",        "Water",         "UI"};
  std::vector<std::string> tags{"Untagged", "Player", "MainCamera"};
  std::array<uint32_t, 32> collisionMask;  // bit j of entry i: layer i meets layer j

  ProjectSettings() { collisionMask.fill(0xffffffffu); }

  // Unnamed slots never match, so an empty name gives -1.
  int NameToLayer(std::string_view name) const {
    for (size_t i = 0; i < layers.size(); ++i)
      if (!layers[i].empty() && layers[i] == name) return static_cast<int>(i);
    return -1;
  }
  // Throws std::out_of_range outside 0 to 31; a negative layer becomes a huge index.
  const std::string& LayerToName(int layer) const { return layers.at(static_cast<size_t>(layer)); }
  bool HasTag(std::string_view tag) const {
    for (const std::string& t : tags)
      if (t == tag) return true;
    return false;
  }
  bool LayersCollide(int a, int b) const {
    return (collisionMask[static_cast<size_t>(a)] >> b) & 1u;
  }
  // Writes both entries so the pair's order doesn't matter: (4, 5, false) clears bit 5 of entry 4
  // and bit 4 of entry 5.
  void SetLayersCollide(int a, int b, bool collide) {
    auto set = [collide](uint32_t& mask, int bit) {
      mask = collide ? mask | (1u << bit) : mask & ~(1u << bit);
    };
    set(collisionMask[static_cast<size_t>(a)], b);
    set(collisionMask[static_cast<size_t>(b)], a);
  }
};

}  // namespace Platform
