#include "platform/scene/world.h"

#include <algorithm>
#include <cassert>
#include <chrono>

#include "platform/log/log.h"
#include "platform/save/save_store.h"

namespace Platform {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsOf(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::vector<Ref<GameObject>> Snapshot(const std::vector<GameObject*>& objects) {
  return std::vector<Ref<GameObject>>(objects.begin(), objects.end());
}

}  // namespace

World::World(WorldContext context) : context_(context), handles_(std::make_unique<HandleTable>()) {
  untagged_ = &Shared("Untagged");
}

World::~World() {
  pendingLoads_.clear();
  // Later scenes first, so a level goes before the scene that loaded it. Every
  // OnDestroy runs, which is how the game's singletons forget this world.
  while (!scenes_.empty()) UnloadNow(*scenes_.back());
  // What a subsystem's destructor asks of Get may only name those still here.
  while (!subsystems_.empty()) {
    found_.clear();
    subsystems_.pop_back();
  }
  found_.clear();
}

Log& World::log() const {
  assert(context_.log && "this world has no log");
  return *context_.log;
}

SaveStore& World::save() const {
  assert(context_.save && "this world has no save store");
  return *context_.save;
}

Services& World::services() const {
  assert(context_.services && "this world has no services");
  return *context_.services;
}

void World::Register(Object& object) {
  object.handle_ = handles_->Add(&object);
  object.Registered(*handles_);
}

const std::string& World::Shared(std::string_view text) {
  const auto found = shared_.find(text);
  return found != shared_.end() ? *found : *shared_.emplace(text).first;
}

void World::Unregister(Object& object) {
  handles_->Remove(object.handle_);
  object.handle_ = {};
}

// ---------------------------------------------------------------- frame

// The frame, in the order the class comment gives.
const World::Phase World::kPhases[kPhaseCount] = {
    {"loads", &World::PhaseLoads},       {"fixed steps", &World::PhaseFixedSteps},
    {"input", &World::PhaseInput},       {"update", &World::PhaseUpdate},
    {"routines", &World::PhaseRoutines}, {"animate", &World::PhaseAnimate},
    {"late update", &World::PhaseLate},  {"end of frame", &World::PhaseFinish},
};

const char* World::PhaseName(size_t phase) {
  assert(phase < kPhaseCount);
  return kPhases[phase].name;
}

void World::Tick(float frameSeconds) {
  time_.unscaledDeltaTime = frameSeconds;
  time_.unscaledTime += frameSeconds;
  const float dt = std::min(frameSeconds, time_.maximumDeltaTime) * time_.timeScale;
  time_.deltaTime = dt;
  time_.time += dt;
  ++time_.frameCount;
  routines_.clock().time = time_.time;
  routines_.clock().frame = time_.frameCount;
  if (context_.save) context_.save->BeginBatch();
  parts_ = {};

  Clock::time_point mark = Clock::now();
  // Each phase is taken by reference before its member pointer is called: GCC 12's bounds
  // check misreads an indexed member-pointer call as an index out of range.
  for (size_t i = 0; i < kPhaseCount; ++i) {
    const Phase& phase = kPhases[i];
    (this->*phase.run)(dt);
    const Clock::time_point now = Clock::now();
    phaseSeconds_[i] = SecondsOf(now - mark);
    mark = now;
  }
}

void World::PhaseLoads(float /*dt*/) { FinishPendingLoads(); }

void World::PhaseFixedSteps(float dt) {
  fixedAccumulator_ += dt;
  // The tolerance keeps 0.02 s steps from drifting a step late over long runs.
  const double fixed = time_.fixedDeltaTime;
  while (fixedAccumulator_ >= fixed - 1e-7) {
    fixedAccumulator_ -= fixed;
    RunPendingStarts();
    time_.fixedTime += fixed;
    ++time_.fixedStepCount;
    time_.inFixedStep = true;
    time_.deltaTime = time_.fixedDeltaTime;
    RunList(1, &Component::FixedUpdate);
    routines_.RunFixedPhase();
    const Clock::time_point step = Clock::now();
    for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->FixedStep(time_.fixedDeltaTime);
    parts_.steps += SecondsOf(Clock::now() - step);
    time_.inFixedStep = false;
    time_.deltaTime = dt;
  }
}

void World::PhaseInput(float /*dt*/) {
  input_.BeginFrame();
  for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->AfterInput();
}

void World::PhaseUpdate(float /*dt*/) {
  RunPendingStarts();
  RunList(0, &Component::Update);
}

void World::PhaseRoutines(float /*dt*/) { routines_.RunFramePhase(); }

void World::PhaseAnimate(float dt) {
  for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->Animate(dt);
}

void World::PhaseLate(float /*dt*/) { RunList(2, &Component::LateUpdate); }

void World::PhaseFinish(float /*dt*/) {
  FinishFrame();
  if (!context_.save) return;
  const Clock::time_point commit = Clock::now();
  context_.save->CommitBatch();
  parts_.commit += SecondsOf(Clock::now() - commit);
}

void World::InsertSubsystem(std::unique_ptr<Subsystem> system) {
  const SubsystemOrder order = system->order();
  auto after = std::upper_bound(
      subsystems_.begin(), subsystems_.end(), order,
      [](SubsystemOrder o, const std::unique_ptr<Subsystem>& s) { return o < s->order(); });
  subsystems_.insert(after, std::move(system));
  found_.clear();
}

void World::RunPendingStarts() {
  if (pendingStarts_.empty()) return;
  const Clock::time_point begin = Clock::now();
  while (!pendingStarts_.empty()) {
    std::vector<Ref<Component>> batch;
    batch.swap(pendingStarts_);
    for (const Ref<Component>& ref : batch) {
      Component* c = ref.get();
      if (!c || c->started_ || !c->live_) continue;
      c->started_ = true;
      c->Start();
    }
  }
  parts_.starts += SecondsOf(Clock::now() - begin);
}

void World::RunList(int list, void (Component::*callback)()) {
  if (list == 0 && !resumed_.empty()) TakeUpResumed();
  std::vector<ListEntry>& entries = lists_[list];
  const size_t count = entries.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = entries[i].component;
    if (c && c->started_) (c->*callback)();
  }
  size_t kept = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].component) continue;
    entries[i].component->slots_[list] = static_cast<int>(kept);
    entries[kept++] = entries[i];
  }
  entries.resize(kept);
}

void World::PauseUpdates(Component& c, bool paused) {
  if (c.updatesPaused_ == paused) return;
  c.updatesPaused_ = paused;
  if (paused) {
    if (c.slots_[0] >= 0) lists_[0][static_cast<size_t>(c.slots_[0])].component = nullptr;
    c.slots_[0] = -1;
    return;
  }
  if (!c.live_ || c.resumeQueued_ || !(c.Type().callbacks & kCallsUpdate)) return;
  c.resumeQueued_ = true;
  resumed_.emplace_back(&c);
  // Taken out of the start batch while paused; one still in it is passed over once started.
  if (!c.started_) pendingStarts_.push_back(&c);
}

// Back where they were: the list stays in the order its components joined it.
void World::TakeUpResumed() {
  std::vector<ListEntry>& entries = lists_[0];
  const size_t before = entries.size();
  for (const Ref<Component>& ref : resumed_) {
    Component* c = ref.get();
    if (!c) continue;
    c->resumeQueued_ = false;
    if (!c->live_ || c->updatesPaused_ || c->slots_[0] >= 0) continue;
    entries.push_back({c, c->listOrder_});
  }
  resumed_.clear();
  auto earlier = [](const ListEntry& a, const ListEntry& b) { return a.order < b.order; };
  std::sort(entries.begin() + static_cast<std::ptrdiff_t>(before), entries.end(), earlier);
  std::inplace_merge(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(before),
                     entries.end(), earlier);
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].component) entries[i].component->slots_[0] = static_cast<int>(i);
}

void World::FinishFrame() {
  while (!pendingDestroy_.empty()) {
    std::vector<Ref<GameObject>> batch;
    batch.swap(pendingDestroy_);
    for (const Ref<GameObject>& ref : batch)
      if (GameObject* go = ref.get()) DestroyImmediate(*go);
  }
  for (size_t i = 0; i < scenes_.size();) {
    if (scenes_[i]->unloadQueued_) {
      UnloadNow(*scenes_[i]);
    } else {
      ++i;
    }
  }
  for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->EndOfFrame();
}

// ---------------------------------------------------------------- activation

void World::RefreshActivation(GameObject& go) {
  const bool should = go.activeSelf_ && !go.dying_ &&
                      (go.parent_ ? go.parent_->activeInHierarchy_ : go.scene_ && go.scene_->live_);
  if (should == go.activeInHierarchy_) return;
  if (should) {
    Activate(go);
  } else {
    Deactivate(go);
  }
}

void World::Activate(GameObject& go) {
  const size_t base = activating_.size();
  MarkActive(go, activating_);
  Wake(activating_, base);
  activating_.resize(base);
}

// The whole newly active hierarchy is marked before any callback runs, so an
// Awake or OnEnable already finds the objects that come alive with it.
void World::MarkActive(GameObject& go, std::vector<Ref<GameObject>>& marked) {
  go.activeInHierarchy_ = true;
  marked.push_back(&go);
  for (GameObject* child : go.children_)
    if (child->activeSelf_ && !child->dying_) MarkActive(*child, marked);
}

void World::Wake(const std::vector<Ref<GameObject>>& marked, size_t from) {
  ++waking_;
  // By index and a copy: an activation inside these callbacks adds its own above the end.
  const size_t end = marked.size();
  for (size_t k = from; k < end; ++k) {
    const Ref<GameObject> self = marked[k];
    // An earlier callback may have switched this one off or destroyed it.
    GameObject* go = self.get();
    if (!go || !go->activeInHierarchy_) continue;
    for (size_t i = 0; i < go->components_.size() && self && go->activeInHierarchy_; ++i) {
      Component* c = go->components_[i];
      if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
        if (!self || !go->activeInHierarchy_) break;
      }
      if (c->enabled_ && !c->live_) EnableComponent(*c);
    }
  }
  if (--waking_ > 0) return;
  for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->AfterActivation();
}

void World::Deactivate(GameObject& go) {
  ++deactivations_;
  DeactivateTree(go);
  --deactivations_;
}

void World::DeactivateTree(GameObject& go) {
  Ref<GameObject> self(&go);
  go.activeInHierarchy_ = false;
  // An unload deactivates tens of thousands of components the cache no longer holds; asked
  // for together, an object's arrive together.
  for (const Component* c : go.components_) __builtin_prefetch(c);
  for (size_t i = 0; i < go.components_.size(); ++i) {
    Component* c = go.components_[i];
    routines_.StopAll(*c);
    if (c->live_) {
      DisableComponent(*c);
      if (!self) return;
    }
  }
  if (go.children_.empty()) return;
  // The children as they were, on the world's stack of them: the deactivations below push
  // theirs above and take them off again.
  const size_t base = deactivatingChildren_.size();
  for (const GameObject* child : go.children_) deactivatingChildren_.push_back(child->handle());
  const size_t end = deactivatingChildren_.size();
  for (size_t i = base; i < end; ++i) {
    auto* g = static_cast<GameObject*>(handles_->Get(deactivatingChildren_[i]));
    if (g && g->parent_ == &go) RefreshActivation(*g);
  }
  deactivatingChildren_.resize(base);
}

void World::EnableComponent(Component& c) {
  c.live_ = true;
  const unsigned calls = c.Type().callbacks;
  const unsigned bits[3] = {kCallsUpdate, kCallsFixedUpdate, kCallsLateUpdate};
  c.updatesPaused_ = false;
  c.listOrder_ = ++lastListOrder_;
  for (int k = 0; k < 3; ++k) {
    if (!(calls & bits[k])) continue;
    c.slots_[k] = static_cast<int>(lists_[k].size());
    lists_[k].push_back({&c, c.listOrder_});
  }
  // A component with no start callback and none per frame has nothing to wait for; the
  // thousands of parts of a standing domino would otherwise all pass through the next start
  // batch. One with frame callbacks waits, as it is not called before that batch.
  if (!c.started_) {
    if (calls & (kCallsStart | kCallsUpdate | kCallsFixedUpdate | kCallsLateUpdate)) {
      pendingStarts_.push_back(&c);
    } else {
      c.started_ = true;
    }
  }
  if (c.Type().listedLive) {
    std::vector<Component*>& live = live_[&c.Type()];
    c.liveSlot_ = static_cast<int>(live.size());
    live.push_back(&c);
  }
  const int update = c.slots_[0];
  const size_t starts = pendingStarts_.size();
  c.OnEnable();
  // One that pauses its own updates as it is enabled (a trigger waiting for the player) leaves
  // no gap in the update list and, if all it waits for is its updates, no place in the start
  // batch: thousands of them would be walked past in the next frame. Only its own places,
  // taken while last: they came after any list being walked. Resumed, it waits for a batch.
  if (!c.updatesPaused_) return;
  if (update >= 0 && static_cast<size_t>(update) + 1 == lists_[0].size() &&
      !lists_[0].back().component)
    lists_[0].pop_back();
  if (!(calls & (kCallsStart | kCallsFixedUpdate | kCallsLateUpdate)) && starts > 0 &&
      starts == pendingStarts_.size() && pendingStarts_.back().get() == &c)
    pendingStarts_.pop_back();
}

void World::DisableComponent(Component& c) {
  c.live_ = false;
  for (int k = 0; k < 3; ++k) {
    if (c.slots_[k] < 0) continue;
    lists_[k][static_cast<size_t>(c.slots_[k])].component = nullptr;
    c.slots_[k] = -1;
  }
  if (c.liveSlot_ >= 0) {
    std::vector<Component*>& live = live_[&c.Type()];
    Component* last = live.back();
    live[static_cast<size_t>(c.liveSlot_)] = last;
    last->liveSlot_ = c.liveSlot_;
    live.pop_back();
    c.liveSlot_ = -1;
  }
  c.OnDisable();
}

const std::vector<Component*>& World::Live(const TypeInfo& type) const {
  static const std::vector<Component*> kNone;
  const auto it = live_.find(&type);
  return it == live_.end() ? kNone : it->second;
}

void World::OnComponentAdded(GameObject& go, Component& c) {
  Register(c);
  NoteChangedFor(kDrawReader, go);
  if (!go.activeInHierarchy_) return;
  Ref<Component> ref(&c);
  c.awoken_ = true;
  c.Awake();
  if (ref && c.enabled_ && go.activeInHierarchy_ && !c.live_) EnableComponent(c);
}

// ---------------------------------------------------------------- objects

GameObject& World::NewObject(const std::string& name) {
  uint32_t index;
  if (freeStore_.empty()) {
    index = storeUsed_++;
    if (index / kStoreBlock == store_.size()) {
      store_.push_back(std::make_unique<std::optional<GameObject>[]>(kStoreBlock));
      // Destroying never allocates (see SlotMap::Insert), nor frees a list it outgrew: the
      // allocator would sweep all the small memory an unload had freed so far.
      const size_t places = store_.size() * kStoreBlock;
      freeStore_.reserve(places);
      dyingTrees_.reserve(places);
      destroyWalk_.reserve(places);
      deactivatingChildren_.reserve(places);
    }
  } else {
    index = freeStore_.back();
    freeStore_.pop_back();
  }
  GameObject& go = StorePlace(index).emplace(*this, name);
  go.storeIndex_ = index;
  go.bornRound_ = changeRound_;
  Register(go);
  return go;
}

GameObject& World::CreateObject(std::string_view name, GameObject* parent) {
  GameObject& go = NewObject(Shared(name));
  AttachToParent(go, parent, parent ? parent->scene_ : &activeScene());
  RefreshActivation(go);
  return go;
}

GameObject& World::CreateObjectInScene(std::string_view name, Scene& scene) {
  GameObject& go = NewObject(Shared(name));
  AttachToParent(go, nullptr, &scene);
  RefreshActivation(go);
  return go;
}

void World::NoteChanged(GameObject& go) {
  for (int reader = 0; reader < 2; ++reader) NoteChangedFor(reader, go);
}

void World::NoteChangedFor(int reader, GameObject& go) {
  const uint8_t bit = static_cast<uint8_t>(1u << reader);
  ChangeList& list = changes_[reader];
  if (!list.watched || (go.changeNoted_ & bit)) return;
  if (reader == kPhysicsReader && go.bornRound_ == changeRound_) return;
  go.changeNoted_ |= bit;
  list.objects.emplace_back(&go);
}

void World::TookIn(GameObject& go) {
  // Not made in this round any more, as far as noting its changes goes.
  for (GameObject* p = &go; p; p = p->parent_)
    if (p->bornRound_ == changeRound_) p->bornRound_ = changeRound_ - 1;
}

void World::TakeChanged(int reader, std::vector<Ref<GameObject>>& out) {
  const uint8_t bit = static_cast<uint8_t>(1u << reader);
  std::vector<Ref<GameObject>>& changed = changes_[reader].objects;
  out.clear();
  if (reader == kPhysicsReader) ++changeRound_;
  for (const Ref<GameObject>& ref : changed) {
    GameObject* go = ref.get();
    if (!go) continue;
    bool below = false;
    for (const GameObject* p = go->parent_; p && !below; p = p->parent_)
      below = (p->changeNoted_ & bit) != 0;
    if (!below) out.push_back(ref);
  }
  for (const Ref<GameObject>& go : changed)
    if (go) go->changeNoted_ &= static_cast<uint8_t>(~bit);
  changed.clear();
}

void World::AttachToParent(GameObject& go, GameObject* parent, Scene* scene, int index) {
  go.NoteChanged();
  go.parent_ = parent;
  auto insert = [&go, index](auto& list) {
    if (index < 0 || index > static_cast<int>(list.size())) {
      list.push_back(&go);
    } else {
      list.insert(list.begin() + index, &go);
    }
  };
  if (parent) {
    insert(parent->children_);
  } else {
    insert(scene->roots_);
  }
  SetSceneRecursive(go, parent ? parent->scene_ : scene);
}

void World::DetachFromParent(GameObject& go) {
  auto remove = [&go](auto& list) {
    list.erase(std::remove(list.begin(), list.end(), &go), list.end());
  };
  if (go.parent_) {
    remove(go.parent_->children_);
  } else if (go.scene_) {
    remove(go.scene_->roots_);
  }
  go.parent_ = nullptr;
}

void World::SetSceneRecursive(GameObject& go, Scene* scene) {
  go.scene_ = scene;
  for (GameObject* child : go.children_) SetSceneRecursive(*child, scene);
}

void World::Destroy(GameObject& go) {
  if (go.destroyQueued_ || go.dying_) return;
  go.destroyQueued_ = true;
  pendingDestroy_.push_back(&go);
}

// A level's unload destroys tens of thousands of objects at once, each a few scattered
// allocations, so the tree is walked as few times as the callbacks' order allows.
void World::DestroyImmediate(GameObject& go) {
  if (go.dying_) return;
  // Outside any deactivation, an inactive object has no live components.
  const bool deactivating = deactivations_ > 0;
  // In hierarchy order, each object before its descendants; by handle, since a callback may
  // destroy part of the tree first. On the world's stack of trees being destroyed, which a
  // destruction inside this one's callbacks adds to and takes back: an unload frees much
  // small memory, and a large list freed after it would have the allocator sweep all of it.
  const size_t base = dyingTrees_.size();
  destroyWalk_.assign(1, &go);
  while (!destroyWalk_.empty()) {
    GameObject* g = destroyWalk_.back();
    destroyWalk_.pop_back();
    g->dying_ = true;
    dyingTrees_.push_back(g->handle());
    destroyWalk_.insert(destroyWalk_.end(), g->children_.rbegin(), g->children_.rend());
    for (const GameObject* child : g->children_) __builtin_prefetch(child);  // siblings together
  }
  const size_t end = dyingTrees_.size();
  auto alive = [this](size_t k) { return static_cast<GameObject*>(handles_->Get(dyingTrees_[k])); };
  if (go.activeInHierarchy_) Deactivate(go);
  // Inside the tree's own deactivation (an OnDisable that destroys its object)
  // the rest of the tree is still live; it must leave the update lists too.
  if (deactivating)
    for (size_t k = base; k < end; ++k)
      if (GameObject* g = alive(k))
        for (size_t i = 0; i < g->components_.size(); ++i)
          if (g->components_[i]->live_) DisableComponent(*g->components_[i]);
  for (size_t k = base; k < end; ++k) {
    GameObject* g = alive(k);
    if (!g) continue;
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component& c = *g->components_[i];
      routines_.StopAll(c);
      if (c.awoken_) c.OnDestroy();
    }
  }
  DetachFromParent(go);
  // Each object before its descendants: the long lists of a level (a chain's slots, a parent's
  // children) sit near the top of its tree, and given back after the tree's many small pieces
  // they had the allocator sweep all of those.
  for (size_t k = base; k < end; ++k) {
    GameObject* g = alive(k);
    if (!g) continue;
    for (Component* c : g->components_) Unregister(*c);
    Unregister(*g);
    // Its place is taken by the next new object; moving another one in would touch it too.
    const uint32_t index = g->storeIndex_;
    StorePlace(index).reset();
    freeStore_.push_back(index);
  }
  dyingTrees_.resize(base);
}

Scene& World::Limbo() {
  if (!limbo_) limbo_ = &CreateScene("(instantiating)", true);
  return *limbo_;
}

GameObject& World::CopyTree(const GameObject& original, Remap& remap, Scene& limbo) {
  GameObject& copy = NewObject(*original.name_);
  copy.tag_ = original.tag_;
  copy.layer_ = original.layer_;
  copy.activeSelf_ = original.activeSelf_;
  copy.transform_.localPosition_ = original.transform_.localPosition_;
  copy.transform_.localRotation_ = original.transform_.localRotation_;
  copy.transform_.localScale_ = original.transform_.localScale_;
  AttachToParent(copy, nullptr, &limbo);
  remap.Add(&original, &copy);
  // Lists of the size they will have: a level holds tens of thousands of copies.
  copy.components_.reserve(original.components_.size());
  copy.children_.reserve(original.children_.size());
  for (const Component* c : original.components_) {
    Component& component = copy.Place(c->Type());
    component.enabled_ = c->enabled_;
    copy.Attach(component);
    remap.Add(c, &component);
  }
  for (const GameObject* child : original.children_) {
    GameObject& childCopy = CopyTree(*child, remap, limbo);
    DetachFromParent(childCopy);
    AttachToParent(childCopy, &copy, &limbo);
  }
  return copy;
}

namespace {

void CopyFields(const GameObject& original, GameObject& copy, const Remap& remap) {
  for (size_t i = 0; i < original.components().size(); ++i) {
    const Component& src = *original.components()[i];
    Component& dst = *copy.components()[i];
    for (const FieldInfo& field : src.Type().fields) field.copy(dst, src, remap);
  }
  for (size_t i = 0; i < original.children().size(); ++i)
    CopyFields(*original.children()[i], *copy.children()[i], remap);
}

}  // namespace

GameObject& World::Clone(const GameObject& original) {
  copying_.Clear();
  GameObject& copy = CopyTree(original, copying_, Limbo());
  CopyFields(original, copy, copying_);
  return copy;
}

GameObject& World::Instantiate(const GameObject& original, GameObject* parent) {
  GameObject& copy = Clone(original);
  DetachFromParent(copy);
  AttachToParent(copy, parent, parent ? parent->scene_ : &activeScene());
  RefreshActivation(copy);
  return copy;
}

GameObject& World::Instantiate(const GameObject& original, Vec3 position, Quat rotation,
                               GameObject* parent) {
  GameObject& copy = Clone(original);
  DetachFromParent(copy);
  AttachToParent(copy, parent, parent ? parent->scene_ : &activeScene());
  copy.transform_.SetPosition(position);
  copy.transform_.SetRotation(rotation);
  RefreshActivation(copy);
  return copy;
}

GameObject* World::Find(const std::string& path) const {
  GameObject* found = nullptr;
  const size_t slash = path.find('/');
  const std::string head = path.substr(0, slash);
  for (const auto& scene : scenes_) {
    if (scene->hidden() || !scene->live()) continue;
    for (GameObject* root : scene->roots()) {
      if (root->name() != head) continue;
      found = root;
      size_t start = slash;
      while (found && start != std::string::npos) {
        const size_t next = path.find('/', start + 1);
        const std::string part = path.substr(start + 1, next - start - 1);
        GameObject* child = nullptr;
        for (GameObject* c : found->children())
          if (c->name() == part) {
            child = c;
            break;
          }
        found = child;
        start = next;
      }
      if (found) return found;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------- scenes

Scene& World::CreateScene(const std::string& path, bool hidden) {
  scenes_.push_back(std::make_unique<Scene>(++lastSceneId_, path, hidden));
  Scene& scene = *scenes_.back();
  scene.live_ = !hidden;
  return scene;
}

Scene* World::GetScene(SceneHandle handle) const {
  for (const auto& s : scenes_)
    if (s->id_ == handle.id) return s.get();
  return nullptr;
}

Scene* World::FindScene(const std::string& path) const {
  for (const auto& s : scenes_)
    if (!s->hidden() && s->path() == path) return s.get();
  return nullptr;
}

Scene& World::activeScene() {
  for (const auto& s : scenes_)
    if (!s->hidden() && s->live() && !s->unloadQueued_) return *s;
  return CreateScene("(untitled)");
}

SceneHandle World::LoadScene(const std::string& path, LoadSceneMode mode) {
  SceneHandle handle{++lastSceneId_};
  pendingLoads_.push_back({handle, path, mode});
  if (context_.scenes) context_.scenes->Prepare(*this, path);
  return handle;
}

void World::UnloadSceneAsync(SceneHandle handle) {
  if (Scene* scene = GetScene(handle)) scene->unloadQueued_ = true;
}

void World::MoveToScene(GameObject& root, Scene& scene) {
  DetachFromParent(root);
  AttachToParent(root, nullptr, &scene);
  RefreshActivation(root);
}

void World::MakeLive(Scene& scene) {
  scene.live_ = true;
  std::vector<Ref<GameObject>> marked;
  for (GameObject* root : scene.roots_)
    if (root->activeSelf_ && !root->dying_ && !root->activeInHierarchy_) MarkActive(*root, marked);
  // A loaded scene is taken in by the subsystems' next step, as a whole.
  ++waking_;
  Wake(marked);
  --waking_;
}

void World::FinishPendingLoads() {
  std::vector<PendingLoad> loads;
  loads.swap(pendingLoads_);
  for (const PendingLoad& load : loads) {
    scenes_.push_back(std::make_unique<Scene>(load.handle.id, load.path, false));
    Scene& scene = *scenes_.back();
    std::string error;
    const bool built = context_.scenes && context_.scenes->BuildScene(*this, scene, &error);
    if (!built) {
      if (!context_.scenes) error = "no scene source for " + load.path;
      log().Error(error);
      UnloadNow(scene);
      sceneLoadFailed.Invoke(SceneLoadFailure{load.handle, load.path, error});
      continue;
    }
    if (load.mode == LoadSceneMode::Single) {
      for (size_t i = 0; i < scenes_.size();) {
        Scene& other = *scenes_[i];
        if (&other != &scene && !other.hidden()) {
          UnloadNow(other);
        } else {
          ++i;
        }
      }
    }
    MakeLive(scene);
    sceneLoaded.Invoke(SceneInfo{load.handle, load.path});
  }
}

void World::UnloadNow(Scene& scene) {
  for (const Ref<GameObject>& root : Snapshot(scene.roots_))
    if (GameObject* go = root.get()) DestroyImmediate(*go);
  if (&scene == limbo_) limbo_ = nullptr;
  scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(),
                               [&](const std::unique_ptr<Scene>& s) { return s.get() == &scene; }),
                scenes_.end());
}

}  // namespace Platform
