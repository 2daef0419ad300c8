#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace Platform {

class World;
class Object;
class GameObject;
class Component;
class AssetDatabase;

// A content error: which file, where in it (a JSON pointer) and what was expected.
class ContentError : public std::runtime_error {
 public:
  ContentError(const std::string& file, const std::string& at, const std::string& what)
      : std::runtime_error(file + ": " + (at.empty() ? std::string("/") : at) + ": " + what) {}
  explicit ContentError(const std::string& message) : std::runtime_error(message) {}
};

// What the loading of one file knows. References by path ("#Root/Child") are
// resolved once every object of the file exists, so they may point forward.
class LoadContext {
 public:
  LoadContext(World& world, AssetDatabase& assets, std::string file)
      : world_(world), assets_(assets), file_(std::move(file)) {}

  World& world() const { return world_; }
  AssetDatabase& assets() const { return assets_; }
  const std::string& file() const { return file_; }

  [[noreturn]] void Fail(const std::string& at, const std::string& what) const {
    throw ContentError(file_, at, what);
  }

  void Defer(std::function<void()> resolve) { deferred_.push_back(std::move(resolve)); }
  void ResolveDeferred();

  // Where in the file each object and component entry was read, for checks
  // that run once the whole file is built.
  void Record(const Object& object, const std::string& at) { pointers_[&object] = at; }
  // The pointer of the entry itself, or of the nearest recorded object above
  // it (parts of a template copy have none of their own); "" for none.
  std::string PointerOf(const GameObject& object) const;
  std::string PointerOf(const Component& component) const;

  // The file's top-level objects: a scene's roots, or a template's one root.
  void SetTopLevel(std::vector<GameObject*> objects) { topLevel_ = std::move(objects); }
  GameObject* ResolvePath(const std::string& path, const std::string& at) const;

 private:
  World& world_;
  AssetDatabase& assets_;
  std::string file_;
  std::vector<GameObject*> topLevel_;
  std::vector<std::function<void()>> deferred_;
  std::map<const Object*, std::string> pointers_;
};

// What a dump needs: how to name an object another one refers to.
class DumpContext {
 public:
  virtual ~DumpContext() = default;
  virtual std::string PathOf(const GameObject& object) const;
};

}  // namespace Platform
