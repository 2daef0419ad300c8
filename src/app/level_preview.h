#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/math/vec.h"

namespace Quillfen::App {

// The modification times of every file of a content folder, looked at again on request: a
// plain poll that works on every system the game is built for.
class ContentWatch {
 public:
  explicit ContentWatch(std::string root) : root_(std::move(root)) { Changed(); }
  // True when a file was added, removed or written since the last call.
  bool Changed();

 private:
  std::string root_;
  std::map<std::string, std::filesystem::file_time_type> times_;
};

// The designer's view of the level: looks down at a point of the ground from a distance.
struct FreeCamera {
  Platform::Vec3 target;
  float yaw = 0;     // degrees about the vertical, 0 looks along +z
  float pitch = 56;  // degrees down from the horizon
  float distance = 30;

  Platform::Vec3 position() const;
  // Moves the point looked at by a drag of (dx, dy) pixels on a screen `height` pixels high,
  // so that the ground under the finger follows it.
  void Pan(float dx, float dy, float height, float fieldOfView);
  // Nearer by `factor` above 1, farther below it.
  void Zoom(float factor);
};

// A level scene ("Scenes/Levels/N") laid out as the designer sees it: the game loaded on the level
// but not playing, so its chains stand in their preview with a domino in every slot and their
// curves drawn; reloaded when its files change, the last good version kept when the new one does
// not load.
class LevelPreview {
 public:
  LevelPreview(std::string assetsDir, std::string scene, int screenWidth, int screenHeight);

  // Builds the level afresh from its files. On success the new version replaces the shown
  // one; otherwise the shown one stays and problems() says why. Either way the camera stays.
  bool Load();
  // Loads again once the files of the content folder have changed and then stood still from
  // one call to the next; true when it tried.
  bool Poll();
  // One frame of the preview, with the camera put where the designer has it.
  void Tick();
  // Tips the level's trigger dominoes over, as the finale does.
  void StartFinale();
  // After a finale, once nothing has fallen for a while: the dominoes left standing.
  bool finaleSettled() const { return finaleSettled_; }
  const std::vector<Platform::Vec3>& standing() const { return standing_; }
  int finaleDominoes() const { return finaleDominoes_; }

  Game* game() { return game_.get(); }
  // The version a reload replaced stays until this is called, so that whatever draws it can
  // let go of it first.
  void DropReplaced() { retired_.reset(); }
  FreeCamera& camera() { return camera_; }
  // The last load's faults, located in their files; empty when it loaded cleanly.
  const std::vector<std::string>& problems() const { return problems_; }
  const std::string& scene() const { return scene_; }
  // How long the last Load took, from the look at the files to the new version shown.
  double lastLoadSeconds() const { return lastLoadSeconds_; }
  void SetScreen(int width, int height);

 private:
  std::unique_ptr<Game> Build(std::string* error);
  void Present();
  std::string Wrapped(std::string line) const;

  std::string assetsDir_;
  std::string scene_;
  int screenWidth_, screenHeight_;
  ContentWatch watch_;
  bool settling_ = false;
  std::unique_ptr<Game> game_;
  std::unique_ptr<Game> retired_;
  FreeCamera camera_;
  bool cameraPlaced_ = false;
  std::vector<std::string> problems_;
  double lastLoadSeconds_ = 0;
  bool finale_ = false;
  bool finaleSettled_ = false;
  float sinceLastFall_ = 0;
  int fallen_ = 0;
  int finaleDominoes_ = 0;
  std::vector<Platform::Vec3> standing_;
};

}  // namespace Quillfen::App
