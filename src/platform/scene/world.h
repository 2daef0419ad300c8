#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/content/remap.h"
#include "platform/input/input.h"
#include "platform/math/quat.h"
#include "platform/scene/component_store.h"
#include "platform/scene/game_object.h"
#include "platform/scene/project_settings.h"
#include "platform/scene/scene.h"
#include "platform/signal/signal.h"
#include "platform/time/routine.h"
#include "platform/time/time.h"

namespace Platform {

class Log;
class SaveStore;
struct Services;

enum class LoadSceneMode { Single, Additive };

// Builds a scene's objects from its content; the world knows nothing of files.
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  // Fills `scene` with its objects, or leaves it empty and says why.
  virtual bool BuildScene(World& world, Scene& scene, std::string* error) = 0;
  // A load of `path` was asked for; the scene is built at the next frame's start. A source
  // may read its file now, in the frame that asked, so that the frame that builds the scene
  // does not wait for the file too.
  virtual void Prepare(World& /*world*/, const std::string& /*path*/) {}
};

// Where a subsystem's hooks run among the others' within each phase of the
// frame. The order is a rule, not an accident of who was added first: the UI
// takes its touches before anything else reads them, and the animators' IK
// pass must see the poses this frame's tweens have set.
enum class SubsystemOrder { Content, Ui, Physics, Tweens, Animators, Feedback, Game };

// An engine facility that takes part in the frame: physics, tweens, animators.
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual SubsystemOrder order() const { return SubsystemOrder::Game; }
  virtual void FixedStep(float /*dt*/) {}  // after fixed-step callbacks and routines
  virtual void AfterInput() {}             // the frame's touches are in; before frame callbacks
  virtual void Animate(float /*dt*/) {}    // after the frame's routines
  virtual void EndOfFrame() {}
  // Objects made or switched on by game code are active, their enable callbacks run (not
  // called for a scene that loads, nor inside the callbacks).
  virtual void AfterActivation() {}
};

struct WorldContext {
  Log* log = nullptr;
  SaveStore* save = nullptr;
  Services* services = nullptr;
  SceneSource* scenes = nullptr;
};

// Owns every scene object and runs the frame:
//  1. finish pending scene loads (creation and enable callbacks, the
//     scene-loaded event; their start callbacks are queued)
//  2. fixed steps while the accumulator allows: fixed-step callbacks, routines
//     waiting for the step, then the subsystems' step (physics and its events)
//  3. input (then the subsystems' AfterInput: the UI takes its touches)
//  4. start callbacks not yet run, then frame callbacks
//  5. routines waiting for time, a frame or a condition
//  6. subsystems' animation (tweens, then animators and their IK pass)
//  7. late callbacks
//  8. deferred destruction, pending unloads; then the frame's changes to the
//     saved progress commit together (a crash loses at most the frame under
//     way, never half of it, and a frame of many coins costs one commit)
// Start callbacks also run before the first fixed step, so no component is
// stepped before it has started. The phases are one table in world.cpp, each
// named and timed.
class World {
 public:
  static constexpr size_t kPhaseCount = 8;
  using PhaseSeconds = std::array<double, kPhaseCount>;
  static const char* PhaseName(size_t phase);

  explicit World(WorldContext context = {});
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  Log& log() const;
  SaveStore& save() const;
  Services& services() const;
  bool hasServices() const { return context_.services != nullptr; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Input& input() { return input_; }
  const Input& input() const { return input_; }
  RoutineScheduler& routines() { return routines_; }
  HandleTable& handles() { return *handles_; }
  ProjectSettings& settings() { return settings_; }
  const ProjectSettings& settings() const { return settings_; }

  void Tick(float frameSeconds);
  // What each phase of the last Tick took, by the steady clock.
  const PhaseSeconds& lastPhaseSeconds() const { return phaseSeconds_; }
  // Within those phases, what the last Tick spent on start callbacks (wherever they ran), on
  // the subsystems' fixed steps (the physics step and its events) and on committing the saved
  // progress: what a slow frame was made of.
  struct FrameParts {
    double starts = 0;
    double steps = 0;
    double commit = 0;
  };
  const FrameParts& lastFrameParts() const { return parts_; }

  // False while a level is authored rather than played: components that lay
  // themselves out for a preview look at this.
  bool isPlaying() const { return playing_; }
  void SetPlaying(bool playing) { playing_ = playing; }

  // Objects. A new object joins the parent's scene, or the active scene.
  GameObject& CreateObject(std::string_view name, GameObject* parent = nullptr);
  GameObject& CreateObjectInScene(std::string_view name, Scene& scene);
  // Deep copy; references into the copied tree point at the copies. The copy
  // keeps the original's local pose under its new parent; its creation
  // callbacks run inside the call.
  GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
  GameObject& Instantiate(const GameObject& original, Vec3 position, Quat rotation,
                          GameObject* parent = nullptr);
  void Destroy(GameObject& object);  // at the end of the frame
  void DestroyImmediate(GameObject& object);

  // Scenes.
  SceneHandle LoadScene(const std::string& path, LoadSceneMode mode);
  void UnloadSceneAsync(SceneHandle handle);  // at the end of the frame
  Scene* GetScene(SceneHandle handle) const;
  Scene* FindScene(const std::string& path) const;
  Scene& activeScene();
  Scene& CreateScene(const std::string& path, bool hidden = false);  // empty, live at once
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
  Signal<SceneInfo> sceneLoaded;
  // Raised, after the error is logged, for a requested scene that is not loaded
  // (missing or bad content); the scenes already loaded play on.
  Signal<SceneLoadFailure> sceneLoadFailed;

  // Search in hierarchy order: scenes in load order, roots in file order, each
  // object before its descendants.
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    T* found = nullptr;
    VisitAll(includeInactive, [&](const GameObject& go) {
      found = go.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    VisitAll(includeInactive, [&](const GameObject& go) {
      go.AppendComponents(out);
      return true;
    });
    return out;
  }
  // "Root/Child/Grandchild" in the loaded scenes; inactive objects included.
  GameObject* Find(const std::string& path) const;

  template <class Fn>
  void VisitAll(bool includeInactive, Fn&& fn) const {
    for (const auto& scene : scenes_) {
      if (scene->hidden() || !scene->live()) continue;
      const std::vector<GameObject*> roots = scene->roots();
      for (GameObject* root : roots)
        if (!root->Visit(includeInactive, fn)) return;
    }
  }

  // The live components (enabled, on an object active in a live scene) of a type that asks
  // for the list (TypeInfo::listedLive), in no set order; kept as they are enabled and
  // disabled, so that what draws them reads them without walking the scenes.
  const std::vector<Component*>& Live(const TypeInfo& type) const;

  // Placed by its order(), after those already added with the same order.
  template <class T, class... Args>
  T& AddSubsystem(Args&&... args) {
    auto system = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *system;
    InsertSubsystem(std::move(system));
    return ref;
  }
  // The first subsystem that is a T. The answer is kept per type until a subsystem is added:
  // the game asks for its tweens and strings many times a frame, and a failed dynamic_cast
  // through every subsystem cost more than what it then asked them to do.
  template <class T>
  T* Get() const {
    const std::type_info* type = &typeid(T);
    for (const FoundSubsystem& f : found_)
      if (f.type == type) return static_cast<T*>(f.system);
    T* found = nullptr;
    for (const auto& s : subsystems_)
      if ((found = dynamic_cast<T*>(s.get()))) break;
    found_.push_back({type, found});
    return found;
  }

  // The objects whose transform, parent or layer was set since the last call,
  // each once, and none that lies below another one listed; kept only after
  // WatchChanges (the physics asks for them, so that it looks at what moved
  // instead of at everything it holds). Objects made since the last call are
  // not listed (unless TookIn says otherwise): whatever the physics holds of
  // them is new and taken from their transforms anyway, so a level that was
  // just built costs nothing here.
  void WatchChanges() { changes_[kPhysicsReader].watched = true; }
  void TakeChanged(std::vector<Ref<GameObject>>& out) { TakeChanged(kPhysicsReader, out); }
  // The physics has taken in what the object carries ahead of its step: from here on its
  // changes, and those of the objects above it, are listed like any other's.
  void TookIn(GameObject& object);
  // The same for the renderer, which keeps world matrices of what did not move; a list of
  // its own, so that neither reader takes what the other has not seen. New objects are
  // listed here: a new object may take the handle index of one the renderer still keeps.
  // So are objects renamed or given a component, which change how what lies below them is
  // drawn (a guide arrow's name, a canvas, even a disabled one).
  void WatchMoves() { changes_[kDrawReader].watched = true; }
  void TakeMoved(std::vector<Ref<GameObject>>& out) { TakeChanged(kDrawReader, out); }

  // The one copy of a name or tag that every object with it points at: a level's thousands
  // of dominoes share a handful of each.
  const std::string& Shared(std::string_view text);
  const std::string& untagged() const { return *untagged_; }

  // For loaders and the template store.
  void Register(Object& object);
  void Unregister(Object& object);
  // A deep copy that waits outside any live scene: no callback runs until it
  // joins one (MoveToScene, or SetParent under a live object).
  GameObject& Clone(const GameObject& original);
  void MoveToScene(GameObject& root, Scene& scene);
  void MakeLive(Scene& scene);

 private:
  friend class GameObject;
  friend class Component;

  struct Phase {
    const char* name;
    void (World::*run)(float dt);
  };
  static const Phase kPhases[kPhaseCount];
  void PhaseLoads(float dt);
  void PhaseFixedSteps(float dt);
  void PhaseInput(float dt);
  void PhaseUpdate(float dt);
  void PhaseRoutines(float dt);
  void PhaseAnimate(float dt);
  void PhaseLate(float dt);
  void PhaseFinish(float dt);

  void InsertSubsystem(std::unique_ptr<Subsystem> system);
  void NoteChanged(GameObject& object);
  void NoteChangedFor(int reader, GameObject& object);
  GameObject& NewObject(const std::string& name);
  void AttachToParent(GameObject& object, GameObject* parent, Scene* scene, int index = -1);
  void DetachFromParent(GameObject& object);
  void SetSceneRecursive(GameObject& object, Scene* scene);
  void RefreshActivation(GameObject& object);
  void Activate(GameObject& object);
  void MarkActive(GameObject& object, std::vector<Ref<GameObject>>& marked);
  // The objects marked from `from` on, in order; the list may grow meanwhile.
  void Wake(const std::vector<Ref<GameObject>>& marked, size_t from = 0);
  void Deactivate(GameObject& object);
  void DeactivateTree(GameObject& object);
  void EnableComponent(Component& component);
  void DisableComponent(Component& component);
  void OnComponentAdded(GameObject& object, Component& component);
  void RunPendingStarts();
  void RunList(int list, void (Component::*callback)());
  void PauseUpdates(Component& component, bool paused);
  void TakeUpResumed();
  void FinishPendingLoads();
  void UnloadNow(Scene& scene);
  void FinishFrame();
  GameObject& CopyTree(const GameObject& original, Remap& remap, Scene& limbo);
  Scene& Limbo();

  WorldContext context_;
  std::unique_ptr<HandleTable> handles_;
  Time time_;
  Input input_;
  ProjectSettings settings_;
  RoutineScheduler routines_;
  static constexpr int kPhysicsReader = 0, kDrawReader = 1;
  struct ChangeList {
    std::vector<Ref<GameObject>> objects;
    bool watched = false;
  };
  void TakeChanged(int reader, std::vector<Ref<GameObject>>& out);
  ChangeList changes_[2];
  uint64_t changeRound_ = 0;  // the physics' calls of TakeChanged so far
  int waking_ = 0;            // activations under way, one inside another
  double fixedAccumulator_ = 0;
  bool playing_ = true;

  // Looked up by a view of the text, so that finding a name copies nothing.
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };
  // Nodes stay put, so objects keep pointers to them.
  std::unordered_set<std::string, TextHash, std::equal_to<>> shared_;
  const std::string* untagged_ = nullptr;  // every new object's tag
  // Outlives the objects, whose components live in it.
  ComponentStore componentStore_;
  // Objects live in blocks of places, not an allocation each: a level's unload frees tens of
  // thousands of them at once, and the allocator's work for each was most of its cost.
  static constexpr uint32_t kStoreBlock = 256;
  std::optional<GameObject>& StorePlace(uint32_t index) {
    return store_[index / kStoreBlock][index % kStoreBlock];
  }
  std::vector<std::unique_ptr<std::optional<GameObject>[]>> store_;
  uint32_t storeUsed_ = 0;           // places handed out so far
  std::vector<uint32_t> freeStore_;  // places left by destroyed objects, taken first
  int deactivations_ = 0;            // under way
  // The children of the objects being deactivated, as they were, innermost on top.
  std::vector<Handle> deactivatingChildren_;
  // The objects coming alive, innermost activation on top: a copy of a template activates
  // some five objects, and thousands of copies come alive in a level's first frame.
  std::vector<Ref<GameObject>> activating_;
  Remap copying_;  // a copy's originals and copies; copying runs no callbacks, so one is enough
  // The trees being destroyed, innermost on top, and the walk that lists one.
  std::vector<Handle> dyingTrees_;
  std::vector<GameObject*> destroyWalk_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  int lastSceneId_ = 0;
  Scene* limbo_ = nullptr;
  struct PendingLoad {
    SceneHandle handle;
    std::string path;
    LoadSceneMode mode;
  };
  std::vector<PendingLoad> pendingLoads_;
  std::vector<Ref<GameObject>> pendingDestroy_;

  // Update, fixed update, late update; each in the order its components joined,
  // the entry of one that left empty until the list next runs.
  struct ListEntry {
    Component* component;
    uint64_t order;
  };
  std::vector<ListEntry> lists_[3];
  uint64_t lastListOrder_ = 0;
  std::vector<Ref<Component>> resumed_;  // back into the Update calls
  std::vector<Ref<Component>> pendingStarts_;
  std::vector<std::unique_ptr<Subsystem>> subsystems_;
  struct FoundSubsystem {
    const std::type_info* type;
    void* system;  // the T* that Get<T> found, or null
  };
  mutable std::vector<FoundSubsystem> found_;
  std::unordered_map<const TypeInfo*, std::vector<Component*>> live_;
  PhaseSeconds phaseSeconds_{};
  FrameParts parts_;
};

}  // namespace Platform
