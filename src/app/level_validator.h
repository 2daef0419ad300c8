#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace Quillfen::App {

// One fault of a level: the file, the place in it (a JSON pointer, with the names of the
// objects on the way there) and what is wrong.
struct LevelProblem {
  std::string file;
  std::string at;      // "" for the file as a whole
  std::string object;  // "ChainRed", "Walls/WallN/Mesh"; "" when the place names none
  std::string what;

  std::string Format() const;
};

struct LevelReport {
  std::string scene;  // "Scenes/Levels/3"
  int chains = 0;
  int slots = 0;
  int toppled = 0;  // of the dominoes standing when the finale was pressed
  int standing = 0;
  std::vector<LevelProblem> problems;

  bool ok() const { return problems.empty(); }
};

// Loads a level scene into the game, headless, and checks what a player would run into: the
// content errors of the load itself (the game's own refusals: chains of a kind no area makes,
// pieces off the ground, a lesson chain too short among them), slots the character cannot
// reach, slots too near a wall, an area, another chain or another stretch of their own, areas
// that overlap or stand outside the walls, the arrows and areas the first level's onboarding
// needs, and then, with a domino in every slot, whether the finale topples every one of them.
LevelReport ValidateLevel(const std::string& assetsDir, const std::string& scene);

// "3" or "Scenes/Levels/3" as the level scene it names; false with a message for anything else.
bool LevelSceneOf(const std::string& text, std::string* scene, std::string* error);
// Every level scene of the content folder, in the order of their numbers.
std::vector<std::string> EveryLevelScene(const std::string& assetsDir);

// Validates the named levels (every level when none is named), prints each one's faults or
// its summary to `out`, and returns true when all of them pass.
bool ValidateLevels(const std::string& assetsDir, const std::vector<std::string>& named,
                    std::FILE* out);

}  // namespace Quillfen::App
