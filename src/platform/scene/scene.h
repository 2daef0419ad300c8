#pragma once

#include <string>
#include <vector>

namespace Platform {

class GameObject;

struct SceneHandle {
  int id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(SceneHandle a, SceneHandle b) { return a.id == b.id; }
};

struct SceneInfo {
  SceneHandle handle;
  std::string path;
};

// A requested scene that could not be loaded, and the located message why.
struct SceneLoadFailure {
  SceneHandle handle;
  std::string path;
  std::string error;
};

// A loaded scene: its path and its root objects in file order. Objects of a
// scene that is not live (still being built, or the hidden store of templates)
// are never active, so none of their callbacks run.
class Scene {
 public:
  Scene(int id, std::string path, bool hidden) : id_(id), path_(std::move(path)), hidden_(hidden) {}

  SceneHandle handle() const { return {id_}; }
  const std::string& path() const { return path_; }
  bool hidden() const { return hidden_; }
  bool live() const { return live_; }
  const std::vector<GameObject*>& roots() const { return roots_; }

 private:
  friend class World;
  int id_;
  std::string path_;
  bool hidden_;
  bool live_ = false;
  bool unloadQueued_ = false;
  std::vector<GameObject*> roots_;
};

}  // namespace Platform
