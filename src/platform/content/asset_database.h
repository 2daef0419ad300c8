#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/content/load_context.h"
#include "platform/content/reflect.h"
#include "platform/scene/world.h"

namespace Platform {

// Every type the content may name ("type": "PlayerController").
class TypeRegistry {
 public:
  template <class T>
  void Add() {
    Add(TypeOf<T>());
  }
  void Add(const TypeInfo& type);
  const TypeInfo* Find(const std::string& name) const;

 private:
  std::vector<const TypeInfo*> types_;
};

// The content under assets/: template objects and data assets, each loaded once
// and shared; scene files are read through it too. Asset paths are relative and
// without ".json" ("Prefabs/Domino", "Dominoes/Red").
class AssetDatabase : public Subsystem {
 public:
  SubsystemOrder order() const override { return SubsystemOrder::Content; }
  AssetDatabase(World& world, const TypeRegistry& types, std::string root);
  ~AssetDatabase() override;

  const TypeRegistry& types() const { return types_; }
  const std::string& root() const { return root_; }
  std::string FileOf(const std::string& path) const { return root_ + "/" + path + ".json"; }

  // A template object, kept outside the live scenes; copies of it are made with
  // World::Instantiate.
  GameObject& Template(const std::string& path, LoadContext& from, const std::string& at);
  DataAsset& Asset(const std::string& path, LoadContext& from, const std::string& at);
  // For code: null and a located message when the content is bad.
  GameObject* Template(const std::string& path, std::string* error);
  template <class T>
  T* Asset(const std::string& path, std::string* error) {
    DataAsset* asset = LoadAssetOrNull(path, error);
    T* typed = dynamic_cast<T*>(asset);
    if (asset && !typed && error) *error = FileOf(path) + ": expected a " + T::kTypeName;
    return typed;
  }

  // Whether a path names a file inside the content folder: relative, without "..", of plain
  // characters. Every path content gives is held to it.
  static bool InsideContent(const std::string& path);
  // Reads and parses one content file; ContentError when it is missing or bad.
  nlohmann::json ReadJson(const std::string& path) const;
  // Objects nest at most this deep below their scene or template root, with
  // what templates bring; deeper content is refused before it can exhaust the
  // stack of the code that walks trees.
  static constexpr int kMaxDepth = 64;
  // A scale's components are at most this large either way: nothing is drawn or collides a
  // thousand times its size, and far larger ones overflow the sizes made from them.
  static constexpr double kMaxScale = 1000;
  // Builds one object (and its children) described at `at` in the file, `depth`
  // levels below the file's root.
  GameObject& BuildObject(const nlohmann::json& j, LoadContext& ctx, const std::string& at,
                          Scene& scene, GameObject* parent, int depth = 0);
  // Runs on every scene once its objects are built and their references
  // resolved, before any of them wakes; a ContentError from it refuses the scene.
  using SceneCheck = std::function<void(const Scene& scene, LoadContext& ctx)>;
  void SetSceneCheck(SceneCheck check) { sceneCheck_ = std::move(check); }
  // Fills a scene from assets/<scene path>.json; ContentError on bad content.
  void BuildScene(Scene& scene);
  // Reads and parses a scene's file ahead of its build, which then takes it instead of reading
  // the file again. A file that cannot be read now is left to the build to report.
  void PrepareScene(const std::string& path);
  void LoadProjectSettings(ProjectSettings& settings);

 private:
  void CheckPath(const std::string& path, LoadContext* from, const std::string& at) const;
  // The file of a template or asset that the entry at `at` of `from` refers to.
  nlohmann::json ReadReferenced(const std::string& path, const LoadContext& from,
                                const std::string& at, const char* kind) const;
  DataAsset* LoadAssetOrNull(const std::string& path, std::string* error);
  // `inherited`: the components of a template copy that no entry has overridden yet.
  void LoadComponent(GameObject& go, const nlohmann::json& j, LoadContext& ctx,
                     const std::string& at, std::vector<Component*>& inherited);
  Scene& TemplateScene();

  World& world_;
  const TypeRegistry& types_;
  std::string root_;
  Scene* templateScene_ = nullptr;
  std::map<std::string, Ref<GameObject>> templates_;
  std::map<std::string, std::unique_ptr<DataAsset>> assets_;
  std::set<std::string> loading_;                   // to refuse a template that contains itself
  std::map<std::string, nlohmann::json> prepared_;  // scene files read ahead of their build
  SceneCheck sceneCheck_;
};

// Scenes come from the content files.
class ContentSceneSource : public SceneSource {
 public:
  bool BuildScene(World& world, Scene& scene, std::string* error) override;
  void Prepare(World& world, const std::string& path) override;
};

// The world as JSON: scenes, objects, active flags, world positions and
// rotations, every component's fields.
nlohmann::json DumpWorld(World& world);

}  // namespace Platform
