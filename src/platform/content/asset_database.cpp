/*
 * Turns JSON content files into objects: templates and data assets load on first request and are
 * then shared, scenes are filled from their own file, and a world can be dumped as JSON. A load
 * gets its own LoadContext, builds through the type registry, and runs the deferred references
 * once the objects of that file exist. Loads nest, since a prefab entry or a field can ask for
 * another template or asset, and loading_ stops cycles among them. Bad content travels as a
 * ContentError, which the calls that take an error string turn into null or false. Tags and layers
 * are checked against the world's settings, so those must be filled before objects that name them
 * are built.
 */
#include "platform/content/asset_database.h"

#include <fmt/core.h>

#include <fstream>
#include <sstream>

#include "platform/content/fields.h"
#include "platform/content/json_text.h"

namespace Platform {

using nlohmann::json;

// ---------------------------------------------------------------- registry

void TypeRegistry::Add(const TypeInfo& type) {
  // A second type of the same name is ignored, so the first one added wins. Just the address is
  // kept, so the TypeInfo has to outlive the registry.
  if (!Find(type.name)) types_.push_back(&type);
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
  for (const TypeInfo* t : types_)
    if (t->name == name) return t;
  return nullptr;
}

// ---------------------------------------------------------------- load context

void LoadContext::ResolveDeferred() {
  // Resolving may load templates, which never add to this list, so a plain
  // loop over a moved-out copy is enough.
  std::vector<std::function<void()>> pending;
  // After the swap deferred_ is empty even if a resolver throws part way, so no closure can run
  // twice.
  pending.swap(deferred_);
  for (auto& resolve : pending) resolve();
}

// Walks down by name from the file's top-level objects: "#Root/Child" loses its "#" and splits
// into Root and Child. Among siblings of one name the first is taken and the search never goes
// back for the next, so names along a referenced path need to be unique among siblings.
GameObject* LoadContext::ResolvePath(const std::string& path, const std::string& at) const {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(path.substr(1));
  while (std::getline(in, part, '/')) parts.push_back(part);
  if (parts.empty()) Fail(at, "expected a reference \"#Root/Child\"");
  GameObject* found = nullptr;
  for (GameObject* top : topLevel_)
    if (top->name() == parts[0]) {
      found = top;
      break;
    }
  // A part that matches no child sets found to null, which ends the loop and leads to the Fail
  // below.
  for (size_t i = 1; found && i < parts.size(); ++i) {
    GameObject* next = nullptr;
    for (GameObject* child : found->children())
      if (child->name() == parts[i]) {
        next = child;
        break;
      }
    found = next;
  }
  if (!found) Fail(at, "no object " + path + " in this file");
  return found;
}

// Objects that arrived inside a template copy have no entry of their own, so the search climbs to
// the nearest recorded ancestor, such as the entry that placed the copy. The result is empty when
// nothing up the chain was recorded.
std::string LoadContext::PointerOf(const GameObject& object) const {
  for (const GameObject* go = &object; go; go = go->parent()) {
    auto it = pointers_.find(go);
    if (it != pointers_.end()) return it->second;
  }
  return "";
}

// A component without a recorded entry, such as one a template copy brought and no entry overrode,
// is placed at its object instead.
std::string LoadContext::PointerOf(const Component& component) const {
  auto it = pointers_.find(&component);
  return it != pointers_.end() ? it->second : PointerOf(component.gameObject());
}

// Builds the path from the object upwards, putting each parent's name in front: Child under Root
// in scene "Scenes/Main" gives "Scenes/Main#Root/Child". Without a scene the part before "#" is
// empty.
std::string DumpContext::PathOf(const GameObject& object) const {
  std::string path = object.name();
  for (const GameObject* p = object.parent(); p; p = p->parent()) path = p->name() + "/" + path;
  const Scene* scene = object.scene();
  return (scene ? scene->path() : std::string()) + "#" + path;
}

// ---------------------------------------------------------------- database

namespace {

// Marks a file as being loaded for as long as its loading runs, so that a file
// that refers to itself is refused instead of recursing.
class LoadingMark {
 public:
  LoadingMark(std::set<std::string>& loading, const std::string& path)
      : loading_(loading), path_(path) {
    loading_.insert(path_);
  }
  // Runs on success and on exceptions alike, so a load that failed can be tried again instead of
  // being taken for a cycle.
  ~LoadingMark() { loading_.erase(path_); }

 private:
  std::set<std::string>& loading_;
  std::string path_;
};

}  // namespace

AssetDatabase::AssetDatabase(World& world, const TypeRegistry& types, std::string root)
    : world_(world), types_(types), root_(std::move(root)) {}

AssetDatabase::~AssetDatabase() {
  // The assets were registered with the world by address, so they leave it before the map frees
  // them. The world must therefore still be alive here.
  for (auto& [path, asset] : assets_) world_.Unregister(*asset);
}

Scene& AssetDatabase::TemplateScene() {
  // Created with the first template and reused from then on, so a world that loads no template has
  // no such scene.
  if (!templateScene_) templateScene_ = &world_.CreateScene("(templates)", true);
  return *templateScene_;
}

// Allows letters, digits, "/", "_", "-", space and "." and nothing else, so backslashes, colons
// and "#" are refused too. The test for ".." is on the text, so "a..b" is refused as well as
// "../a". The cast matters because isalnum is undefined for negative char values.
bool AssetDatabase::InsideContent(const std::string& path) {
  bool ok = !path.empty() && path[0] != '/' && path.find("..") == std::string::npos;
  for (char c : path)
    ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' ||
                c == ' ' || c == '.');
  return ok;
}

// With a context the fault is placed at the entry that gave the path; without one, as for a scene
// path, the message names the content root. Callers run this before the path becomes a file name
// or a cache key.
void AssetDatabase::CheckPath(const std::string& path, LoadContext* from,
                              const std::string& at) const {
  if (InsideContent(path)) return;
  const std::string what = "expected an asset path inside assets/, got \"" + path + "\"";
  if (from) from->Fail(at, what);
  throw ContentError(root_ + ": " + what);
}

json AssetDatabase::ReadJson(const std::string& path) const {
  const std::string file = FileOf(path);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ContentError(file + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  JsonTextError error;
  std::optional<json> doc = ParseJsonText(text.str(), &error);
  if (!doc)
    throw ContentError(fmt::format("{}: parse error at line {}, column {}: {}", file, error.line,
                                   error.column, error.reason));
  // Dereferencing the optional gives an lvalue, so without the move the whole document would be
  // copied.
  return std::move(*doc);
}

// An empty `at` means that code asked for the file and no entry is to blame, so a missing file is
// then reported by ReadJson. The stream opened here serves just as a test and is closed at once.
json AssetDatabase::ReadReferenced(const std::string& path, const LoadContext& from,
                                   const std::string& at, const char* kind) const {
  // A file that is not there is the fault of the entry that names it, so that entry is the
  // place the message gives; faults inside a file that is there are that file's.
  if (!at.empty() && !std::ifstream(FileOf(path), std::ios::binary))
    from.Fail(at, fmt::format("no {} {}: {} cannot be read", kind, path, FileOf(path)));
  return ReadJson(path);
}

GameObject& AssetDatabase::Template(const std::string& path, LoadContext& from,
                                    const std::string& at) {
  CheckPath(path, &from, at);
  auto it = templates_.find(path);
  // The entry is used only while its Ref still holds an object; otherwise the file is loaded again
  // and the entry replaced.
  if (it != templates_.end() && it->second) return *it->second;
  // Has to follow the cache lookup and come before the mark is set: a path that is marked but not
  // cached is one whose load is still running further up the call stack.
  if (loading_.count(path)) from.Fail(at, "the template " + path + " contains itself");
  LoadingMark mark(loading_, path);
  const json doc = ReadReferenced(path, from, at, "template");
  // A new context, not `from`, so that places and "#" references inside the template belong to the
  // template's own file.
  LoadContext ctx(world_, *this, FileOf(path));
  if (!doc.is_object() || !doc.contains("object")) ctx.Fail("", "expected {\"object\": {...}}");
  Scene& store = TemplateScene();
  // Templates loaded while this one is built land in the same store, so the count marks where to
  // roll back to. On failure the loop below removes those as well, last first.
  const size_t before = store.roots().size();
  try {
    GameObject& root = BuildObject(doc["object"], ctx, "/object", store, nullptr);
    ctx.SetTopLevel({&root});
    ctx.ResolveDeferred();
    // Cached only once its references are resolved. Until then a request for the same path meets
    // the loading mark and is refused.
    templates_[path] = &root;
    return root;
  } catch (...) {
    // Nothing of a bad template stays behind.
    while (store.roots().size() > before) world_.DestroyImmediate(*store.roots().back());
    throw;
  }
}

// Entry point for code: the empty `at` says there is no referring entry. Exceptions other than
// ContentError still pass through to the caller.
GameObject* AssetDatabase::Template(const std::string& path, std::string* error) {
  LoadContext ctx(world_, *this, root_);
  try {
    return &Template(path, ctx, "");
  } catch (const ContentError& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

DataAsset& AssetDatabase::Asset(const std::string& path, LoadContext& from, const std::string& at) {
  CheckPath(path, &from, at);
  auto it = assets_.find(path);
  if (it != assets_.end()) return *it->second;
  if (loading_.count(path)) from.Fail(at, "the asset " + path + " refers to itself");
  LoadingMark mark(loading_, path);
  const json doc = ReadReferenced(path, from, at, "asset");
  LoadContext ctx(world_, *this, FileOf(path));
  if (!doc.is_object() || !doc.contains("type") || !doc["type"].is_string())
    ctx.Fail("", "expected {\"type\": ..., fields}");
  const TypeInfo* type = types_.Find(doc["type"].get<std::string>());
  if (!type || type->isComponent || !type->create)
    ctx.Fail("/type", "expected the name of a data asset type");
  std::unique_ptr<Object> made = type->create();
  // create hands back a plain Object. The cast relies on a type that is not a component but can be
  // created being a DataAsset, which is why isComponent is tested above.
  std::unique_ptr<DataAsset> asset(static_cast<DataAsset*>(made.release()));
  asset->SetAssetPath(path);
  // Registered before its fields load, so each failing exit from here to the end must unregister
  // it before the unique_ptr frees it. A new step that can throw needs the same treatment.
  world_.Register(*asset);
  for (auto field = doc.begin(); field != doc.end(); ++field) {
    if (field.key() == "type") continue;
    const FieldInfo* info = type->FindField(field.key());
    if (!info) {
      world_.Unregister(*asset);
      ctx.Fail("/" + field.key(), type->name + " has no field " + field.key());
    }
    try {
      info->load(*asset, field.value(), ctx, "/" + field.key());
    } catch (...) {
      world_.Unregister(*asset);
      throw;
    }
  }
  try {
    // Must run while ctx and the asset are alive, since the queued closures point into both.
    ctx.ResolveDeferred();
  } catch (...) {
    world_.Unregister(*asset);
    throw;
  }
  DataAsset& ref = *asset;
  // Moving the unique_ptr leaves the asset itself where it is, so ref and the references handed
  // out later stay valid until the database is destroyed.
  assets_[path] = std::move(asset);
  return ref;
}

DataAsset* AssetDatabase::LoadAssetOrNull(const std::string& path, std::string* error) {
  LoadContext ctx(world_, *this, root_);
  try {
    return &Asset(path, ctx, "");
  } catch (const ContentError& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

// Applies one entry of a "components" list, either to a component the template copy already has or
// to a new one. Fields the entry leaves out keep the template's values or the type's defaults. The
// match is taken out of `inherited`, so with two copied components of one type the first two
// entries of that type override them in order and a third adds a new one.
void AssetDatabase::LoadComponent(GameObject& go, const json& j, LoadContext& ctx,
                                  const std::string& at, std::vector<Component*>& inherited) {
  if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
    ctx.Fail(at, "expected {\"type\": ..., fields}");
  const std::string typeName = j["type"].get<std::string>();
  const TypeInfo* type = types_.Find(typeName);
  if (!type || !type->isComponent || !type->construct)
    ctx.Fail(at + "/type", "no component type " + typeName);
  // On a template copy the entry overrides the first component of its type not
  // yet overridden; any other entry adds a component.
  Component* component = nullptr;
  for (auto it = inherited.begin(); it != inherited.end(); ++it)
    if (&(*it)->Type() == type) {
      component = *it;
      inherited.erase(it);
      break;
    }
  if (!component) component = &go.AddComponent(*type);
  // Recorded before the fields load, so that later checks can trace the component back to this
  // entry through PointerOf.
  ctx.Record(*component, at);
  // nlohmann::json keeps object keys sorted, so the fields are applied in alphabetical order,
  // whatever their order in the file.
  for (auto field = j.begin(); field != j.end(); ++field) {
    if (field.key() == "type") continue;
    const std::string here = at + "/" + field.key();
    // Handled here because it is a switch of the component itself and is set through SetEnabled,
    // not through a described field.
    if (field.key() == "enabled") {
      if (!field.value().is_boolean()) ctx.Fail(here, "expected true or false");
      component->SetEnabled(field.value().get<bool>());
      continue;
    }
    const FieldInfo* info = type->FindField(field.key());
    if (!info) ctx.Fail(here, typeName + " has no field " + field.key());
    info->load(*component, field.value(), ctx, here);
  }
}

namespace {

// How many levels of children an object has below it.
int Height(const GameObject& go) {
  // A leaf gives 0, and an object with a child and a grandchild gives 2.
  int height = 0;
  for (const GameObject* child : go.children()) height = std::max(height, 1 + Height(*child));
  return height;
}

}  // namespace

GameObject& AssetDatabase::BuildObject(const json& j, LoadContext& ctx, const std::string& at,
                                       Scene& scene, GameObject* parent, int depth) {
  // Spelled out only for a fault: a level builds thousands of objects.
  auto tooDeep = [] { return fmt::format("expected objects nested at most {} deep", kMaxDepth); };
  // The root is at depth 0, so depth 64 still passes and 65 is refused. Checking before anything
  // is created also bounds the recursion through "children".
  if (depth > kMaxDepth) ctx.Fail(at, tooDeep());
  if (!j.is_object()) ctx.Fail(at, "expected an object");
  static const std::set<std::string> kKeys{"name",      "tag",        "layer",    "active",
                                           "transform", "components", "children", "prefab"};
  // Unknown keys are refused before an object is made, so a misspelled key is reported rather than
  // silently ignored.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!kKeys.count(it.key())) ctx.Fail(at + "/" + it.key(), "unknown key");

  GameObject* go = nullptr;
  if (j.contains("prefab")) {
    if (!j["prefab"].is_string()) ctx.Fail(at + "/prefab", "expected a template path");
    GameObject& original = Template(j["prefab"].get<std::string>(), ctx, at + "/prefab");
    // The copy's deepest object will sit at depth plus the template's height: at depth 60 a
    // template of height 4 reaches 64 and passes, one of height 5 is refused.
    if (depth + Height(original) > kMaxDepth) ctx.Fail(at + "/prefab", tooDeep());
    // The template is shared by everything that names it, so the entry's changes below go to a
    // copy.
    go = &world_.Clone(original);
    if (parent) {
      go->SetParent(parent, false);
    } else {
      world_.MoveToScene(*go, scene);
    }
  } else if (parent) {
    go = &world_.CreateObject("GameObject", parent);
  } else {
    go = &world_.CreateObjectInScene("GameObject", scene);
  }

  // From here on the entry is applied the same way to a new object and to a template copy; a key
  // that is absent leaves what the copy brought.
  ctx.Record(*go, at);
  if (j.contains("name")) {
    if (!j["name"].is_string()) ctx.Fail(at + "/name", "expected a string");
    go->SetName(j["name"].get<std::string>());
  }
  if (j.contains("tag")) {
    const json& tag = j["tag"];
    if (!tag.is_string() || !world_.settings().HasTag(tag.get<std::string>()))
      ctx.Fail(at + "/tag", "expected a tag listed in ProjectSettings");
    go->SetTag(tag.get<std::string>());
  }
  if (j.contains("layer")) {
    const json& layer = j["layer"];
    // Anything but a string becomes -1, so a wrong type and an unknown name share the check below.
    const int index =
        layer.is_string() ? world_.settings().NameToLayer(layer.get<std::string>()) : -1;
    if (index < 0) ctx.Fail(at + "/layer", "expected a layer named in ProjectSettings");
    go->SetLayer(index);
  }
  if (j.contains("active")) {
    if (!j["active"].is_boolean()) ctx.Fail(at + "/active", "expected true or false");
    go->SetActive(j["active"].get<bool>());
  }
  if (j.contains("transform")) {
    const json& t = j["transform"];
    const std::string here = at + "/transform";
    if (!t.is_object()) ctx.Fail(here, "expected {\"position\", \"rotation\", \"scale\"}");
    for (auto it = t.begin(); it != t.end(); ++it) {
      const std::string& key = it.key();
      if (key == "position") {
        Vec3 p;
        Codec<Vec3>::Load(p, it.value(), ctx, here + "/position");
        go->transform().SetLocalPosition(p);
      } else if (key == "rotation") {
        Quat q;
        Codec<Quat>::Load(q, it.value(), ctx, here + "/rotation");
        go->transform().SetLocalRotation(q);
      } else if (key == "scale") {
        Vec3 s;
        // A single number scales all axes alike: 2 becomes (2, 2, 2).
        if (it.value().is_number()) {
          const float k = detail::FloatFrom(it.value(), ctx, here + "/scale");
          s = {k, k, k};
        } else {
          Codec<Vec3>::Load(s, it.value(), ctx, here + "/scale");
        }
        // A lone number is checked once, so its fault is placed at "/scale"; for a list the Vec3
        // check adds the index, as in "/scale/1".
        if (it.value().is_number())
          detail::CheckRange(s.x, Range::Between(-kMaxScale, kMaxScale), ctx, here + "/scale");
        else
          detail::CheckRange(s, Range::Between(-kMaxScale, kMaxScale), ctx, here + "/scale");
        go->transform().SetLocalScale(s);
      } else {
        ctx.Fail(here + "/" + key, "unknown key");
      }
    }
  }
  if (j.contains("components")) {
    const json& list = j["components"];
    if (!list.is_array()) ctx.Fail(at + "/components", "expected a list");
    // A snapshot taken before the entries run, so components they add cannot be mistaken for
    // inherited ones.
    std::vector<Component*> inherited(go->components().begin(), go->components().end());
    for (size_t i = 0; i < list.size(); ++i)
      LoadComponent(*go, list[i], ctx, at + "/components/" + std::to_string(i), inherited);
  }
  if (j.contains("children")) {
    const json& list = j["children"];
    if (!list.is_array()) ctx.Fail(at + "/children", "expected a list");
    // Children listed here are added below those a template copy already has; they do not override
    // them.
    for (size_t i = 0; i < list.size(); ++i)
      BuildObject(list[i], ctx, at + "/children/" + std::to_string(i), scene, go, depth + 1);
  }
  return *go;
}

void AssetDatabase::PrepareScene(const std::string& path) {
  if (!InsideContent(path)) return;
  try {
    // A second call for the same path replaces the document read earlier.
    prepared_[path] = ReadJson(path);
  } catch (const ContentError&) {
    // Drops an older document too, so the build reads the file again and reports the fault itself.
    prepared_.erase(path);
  }
}

void AssetDatabase::BuildScene(Scene& scene) {
  CheckPath(scene.path(), nullptr, "");
  json doc;
  // Taken out of the map as it is used, so a prepared document serves one build and a later build
  // of the same scene reads the file afresh.
  if (auto prepared = prepared_.find(scene.path()); prepared != prepared_.end()) {
    doc = std::move(prepared->second);
    prepared_.erase(prepared);
  } else {
    doc = ReadJson(scene.path());
  }
  LoadContext ctx(world_, *this, FileOf(scene.path()));
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
    ctx.Fail("", "expected {\"objects\": [...]}");
  std::vector<GameObject*> roots;
  const json& objects = doc["objects"];
  for (size_t i = 0; i < objects.size(); ++i)
    roots.push_back(&BuildObject(objects[i], ctx, "/objects/" + std::to_string(i), scene, nullptr));
  // All the roots exist by now, so a reference may point to an object listed further down. Paths
  // are looked up among this file's roots, not in other scenes.
  ctx.SetTopLevel(roots);
  ctx.ResolveDeferred();
  if (sceneCheck_) sceneCheck_(scene, ctx);
}

void AssetDatabase::LoadProjectSettings(ProjectSettings& settings) {
  const json doc = ReadJson("ProjectSettings");
  LoadContext ctx(world_, *this, FileOf("ProjectSettings"));
  if (!doc.is_object()) ctx.Fail("", "expected an object");
  // Everything is read into a fresh value and assigned at the end, so a fault leaves the caller's
  // settings untouched. A section the file omits gets its default, not the caller's earlier value.
  ProjectSettings loaded;
  if (doc.contains("layers")) {
    const json& layers = doc["layers"];
    if (!layers.is_object()) ctx.Fail("/layers", "expected {\"index\": \"name\"}");
    for (auto it = layers.begin(); it != layers.end(); ++it) {
      // stoi throws on a key that is no number or is too large for int; index then stays -1 and
      // the range check refuses it.
      int index = -1;
      try {
        index = std::stoi(it.key());
      } catch (...) {
      }
      if (index < 0 || index > 31 || !it.value().is_string())
        ctx.Fail("/layers/" + it.key(), "expected a layer index 0 to 31 with a name");
      loaded.layers[static_cast<size_t>(index)] = it.value().get<std::string>();
    }
  }
  if (doc.contains("tags")) {
    const json& tags = doc["tags"];
    if (!tags.is_array()) ctx.Fail("/tags", "expected a list of names");
    for (size_t i = 0; i < tags.size(); ++i) {
      if (!tags[i].is_string()) ctx.Fail("/tags/" + std::to_string(i), "expected a name");
      // A repeated tag is dropped without an error.
      if (!loaded.HasTag(tags[i].get<std::string>()))
        loaded.tags.push_back(tags[i].get<std::string>());
    }
  }
  if (doc.contains("ignoreCollisions")) {
    const json& pairs = doc["ignoreCollisions"];
    if (!pairs.is_array()) ctx.Fail("/ignoreCollisions", "expected a list of layer pairs");
    for (size_t i = 0; i < pairs.size(); ++i) {
      const std::string here = "/ignoreCollisions/" + std::to_string(i);
      const json& p = pairs[i];
      if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string())
        ctx.Fail(here, "expected [\"layer\", \"layer\"]");
      // Names are looked up in the layers just read, so the "layers" section has to be handled
      // before this one.
      const int a = loaded.NameToLayer(p[0].get<std::string>());
      const int b = loaded.NameToLayer(p[1].get<std::string>());
      if (a < 0 || b < 0) ctx.Fail(here, "expected two layers named above");
      loaded.SetLayersCollide(a, b, false);
    }
  }
  settings = loaded;
}

// ---------------------------------------------------------------- scenes

bool ContentSceneSource::BuildScene(World& world, Scene& scene, std::string* error) {
  // `error` must not be null here: the failing paths write to it without a test.
  AssetDatabase* assets = world.Get<AssetDatabase>();
  if (!assets) {
    *error = "no content to load " + scene.path() + " from";
    return false;
  }
  try {
    assets->BuildScene(scene);
    return true;
  } catch (const ContentError& e) {
    *error = e.what();
    return false;
  }
}

void ContentSceneSource::Prepare(World& world, const std::string& path) {
  // Without a database nothing happens; the later BuildScene reports it.
  if (AssetDatabase* assets = world.Get<AssetDatabase>()) assets->PrepareScene(path);
}

// ---------------------------------------------------------------- dump

namespace {

json DumpObject(const GameObject& go, const DumpContext& ctx) {
  json components = json::array();
  for (const auto& c : go.components()) {
    json entry = {{"type", c->Type().name}, {"enabled", c->enabled()}};
    // Each described field is written by its own dump function, next to "type" and "enabled" in
    // the same JSON object.
    for (const FieldInfo& field : c->Type().fields) entry[field.name] = field.dump(*c, ctx);
    components.push_back(std::move(entry));
  }
  json children = json::array();
  for (const GameObject* child : go.children()) children.push_back(DumpObject(*child, ctx));
  const Transform& t = go.transform();
  // Position and rotation are read through the transform's world-side getters, while the scale is
  // the local one, hence the key "localScale".
  const Vec3 p = t.position();
  const Vec3 e = t.eulerAngles();
  const Vec3 s = t.localScale();
  return {{"name", go.name()},
          {"active", go.activeSelf()},
          {"activeInHierarchy", go.activeInHierarchy()},
          {"tag", go.tag()},
          {"layer", go.world().settings().LayerToName(go.layer())},
          {"position", {p.x, p.y, p.z}},
          {"rotation", {e.x, e.y, e.z}},
          {"localScale", {s.x, s.y, s.z}},
          {"components", std::move(components)},
          {"children", std::move(children)}};
}

}  // namespace

json DumpWorld(World& world) {
  DumpContext ctx;
  json scenes = json::array();
  for (const auto& scene : world.scenes()) {
    // Hidden scenes are left out of the dump.
    if (scene->hidden()) continue;
    json objects = json::array();
    for (const GameObject* root : scene->roots()) objects.push_back(DumpObject(*root, ctx));
    scenes.push_back({{"path", scene->path()}, {"objects", std::move(objects)}});
  }
  return {{"frame", world.time().frameCount}, {"time", world.time().time}, {"scenes", scenes}};
}

}  // namespace Platform
