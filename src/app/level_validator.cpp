/*
 * Checks a level by loading it into a real game and playing its finale there, with each fault
 * written as a LevelProblem that points, where it can, at the place in the JSON to edit.
 * ValidateLevel ticks the game until the level scene is up, then hands its world to a Checker.
 * Gather has to run first, since it fills the lists of slots, walls, pads and obstacles that the
 * other checks read, and CheckFinale last, since it fills the slots and topples the dominoes.
 * SceneFile reads the level's JSON a second time on its own, so that a live object can be traced
 * back to its entry by the path of its names. ValidateLevels repeats all this for several levels,
 * with a fresh game for each, and prints the outcome.
 */
#include "app/level_validator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/scene_failures.h"
#include "core/area_arrow_controller.h"
#include "domino/domino_asset.h"
#include "domino/domino_chain_controller.h"
#include "domino/domino_controller.h"
#include "domino/domino_creator_test.h"
#include "domino/domino_slot_controller.h"
#include "domino/seat_domino.h"
#include "game/game.h"
#include "guidance/on_boarding_controller.h"
#include "level/level_check.h"
#include "level/level_complete_trigger.h"
#include "level/level_controller.h"
#include "level/level_ground.h"
#include "level/level_selector.h"
#include "platform/camera/virtual_camera.h"
#include "platform/content/json_text.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/sprite_shape.h"
#include "platform/save/save_store.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "player/player_controller.h"
#include "stack/domino_stack_area_controller.h"
#include "stack/stack_area_controller.h"
#include "stack/trash_area_controller.h"
#include "upgrade/upgrade_trigger_controller.h"

namespace Quillfen::App {

using namespace Platform;
using nlohmann::json;

using LevelModule::Box2;
using LevelModule::Footprint;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// How much room a player needs, in world units, on the ground: between a slot and a wall, an
// area's pad or a slot of another chain; between two stretches of one chain (slots at least
// kSelfApart places apart along it); between the areas; around the player's start.
constexpr float kWallClear = 0.9f;
// Added to half the pad's width on x and on z separately, so the ground kept clear is a square: a
// pad 2 wide keeps slots out to 1 + 1.2 = 2.2 from its middle on both axes.
constexpr float kAreaClear = 1.2f;
constexpr float kChainsApart = 1.2f;
constexpr float kSelfClear = 1.5f;
// Near neighbours along a chain stand closer than kSelfClear as a matter of course, so they are
// exempt: the slot with index 3 is compared with index 8 and later ones only.
constexpr int kSelfApart = 5;
constexpr float kStartClear = 1.6f;
constexpr float kAreasApart = 1.0f;
constexpr float kAreaWallClear = 0.3f;
constexpr float kPictureAreaClear = 1.0f;
// The walk grid of the reachability check; a slot counts as reached when the character's
// middle gets this near its own.
constexpr float kCell = 0.1f;
constexpr float kReach = 0.3f;
// A finale that runs longer than this, or has nothing fall for the second figure, is over.
constexpr float kFinaleSeconds = 120;
// Counted in frames of game time, not by the clock on the wall, so a slow machine gives the same
// verdict.
constexpr float kStillSeconds = 5;

// Has to build paths just as SceneFile::Index does, names joined by slashes from the root down,
// because PointerOf looks objects up by this text.
std::string NamePath(const GameObject& object) {
  std::string path = object.name();
  for (const GameObject* up = object.parent(); up; up = up->parent())
    path = up->name() + "/" + path;
  return path;
}

// Gives x and z only, the ground plane; the height is left out.
std::string Where(Vec3 p) { return fmt::format("({:.2f}, {:.2f})", p.x, p.z); }

// The level's file, to name the place of a fault by its JSON pointer: objects by the path of
// their names, and the names on the way to any pointer.
class SceneFile {
 public:
  // A file that cannot be read or parsed leaves the index empty, and the pointers asked for later
  // come out as "". The parse error is dropped here, as the game's own load supplies the message.
  explicit SceneFile(std::string file) : file_(std::move(file)) {
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    JsonTextError ignored;
    if (auto doc = ParseJsonText(text.str(), &ignored)) doc_ = std::move(*doc);
    if (doc_.is_object() && doc_.contains("objects") && doc_["objects"].is_array())
      Index(doc_["objects"], "/objects", "");
  }
  const std::string& file() const { return file_; }

  // The pointer of the object's own entry, or of the nearest one above it with an entry.
  std::string PointerOf(const GameObject& object) const {
    // An object without an entry of its own is placed at its closest ancestor that has one, so a
    // fault deep inside a prefab still leads to the entry that put the prefab in the level.
    for (const GameObject* o = &object; o; o = o->parent()) {
      auto it = pointers_.find(NamePath(*o));
      if (it != pointers_.end()) return it->second;
    }
    return "";
  }
  // The entry of a component of the object, by its type, else the object's.
  std::string PointerOf(const GameObject& object, const char* type) const {
    // The component is searched for in the entry PointerOf settled on, which may be an ancestor's.
    // If no component there has this type, the pointer stays at the object.
    const std::string at = PointerOf(object);
    const json* entry = At(at);
    if (entry && entry->contains("components") && (*entry)["components"].is_array()) {
      const json& list = (*entry)["components"];
      for (size_t i = 0; i < list.size(); ++i)
        if (list[i].is_object() && list[i].value("type", "") == type)
          return fmt::format("{}/components/{}", at, i);
    }
    return at;
  }
  // The names of the objects a pointer passes through: "Walls/WallN".
  std::string ObjectsOn(const std::string& at) const {
    // Follows the pointer one step at a time from the top of the document and stops quietly where
    // it no longer fits, keeping the names gathered so far. A pointer to a missing field thus
    // still tells which object it was meant for.
    std::string names;
    const json* here = &doc_;
    std::istringstream parts(at);
    std::string part;
    std::getline(parts, part, '/');  // before the first slash
    while (std::getline(parts, part, '/')) {
      if (here->is_array()) {
        char* end = nullptr;
        const unsigned long i = std::strtoul(part.c_str(), &end, 10);
        // Characters left after the number mean the step is not an array index.
        if (*end || i >= here->size()) break;
        here = &(*here)[i];
      } else if (here->is_object() && here->contains(part)) {
        here = &(*here)[part];
      } else {
        break;
      }
      // Only entries shaped like scene objects add a name; components and plain values on the way
      // are passed over even if they have a "name" field.
      if (here->is_object() && (here->contains("children") || here->contains("prefab") ||
                                here->contains("components") || here->contains("transform"))) {
        const std::string name = NameOf(*here);
        if (!name.empty()) names += (names.empty() ? "" : "/") + name;
      }
    }
    return names;
  }

 private:
  // An entry's own name wins. Without one the last part of the prefab's path serves, so
  // "Prefabs/Domino" gives "Domino"; a path with no slash is taken whole, as rfind's npos plus 1
  // is 0.
  static std::string NameOf(const json& entry) {
    if (entry.contains("name") && entry["name"].is_string()) return entry["name"];
    if (entry.contains("prefab") && entry["prefab"].is_string()) {
      const std::string prefab = entry["prefab"];
      return prefab.substr(prefab.rfind('/') + 1);
    }
    return "";
  }
  void Index(const json& list, const std::string& at, const std::string& above) {
    for (size_t i = 0; i < list.size(); ++i) {
      if (!list[i].is_object()) continue;
      const std::string here = fmt::format("{}/{}", at, i);
      const std::string path = above.empty() ? NameOf(list[i]) : above + "/" + NameOf(list[i]);
      // emplace keeps the first entry for a path, so siblings that share a name all resolve to the
      // first of them.
      pointers_.emplace(path, here);
      if (list[i].contains("children") && list[i]["children"].is_array())
        Index(list[i]["children"], here + "/children", path);
    }
  }
  const json* At(const std::string& at) const {
    // Both a malformed pointer and one that leads nowhere throw, and both come back as null. The
    // empty pointer is valid and means the whole document.
    try {
      return &doc_.at(json::json_pointer(at));
    } catch (const json::exception&) {
      return nullptr;
    }
  }

  std::string file_;
  json doc_;
  std::map<std::string, std::string> pointers_;
};

// A content error's text, "file: /pointer: what", taken apart.
LevelProblem ProblemOf(const std::string& message, const SceneFile& level) {
  // For example "a/3.json: /objects/2: bad size" becomes file "a/3.json", at "/objects/2" and what
  // "bad size". A message without ".json: " is kept whole in `what`, with no file.
  LevelProblem problem;
  problem.what = message;
  const size_t json = message.find(".json: ");
  if (json == std::string::npos) return problem;
  problem.file = message.substr(0, json + 5);
  std::string rest = message.substr(json + 7);
  // The pointer is optional: a message about the file as a whole goes straight on to its text.
  if (rest.rfind('/', 0) == 0) {
    const size_t colon = rest.find(": ");
    if (colon != std::string::npos) {
      problem.at = rest.substr(0, colon);
      rest = rest.substr(colon + 2);
    }
  }
  problem.what = rest;
  // Names can be looked up only in the level's own document; a pointer into another file, such as
  // a prefab's, would be followed through the wrong tree.
  if (problem.file == level.file()) problem.object = level.ObjectsOn(problem.at);
  return problem;
}

// One place for a domino. Empty references in the chain's squares are skipped but still counted,
// so `index` stays valid for the chain itself.
struct Slot {
  const DominoChainController* chain;
  int index;  // in the chain's squares
  Vec3 at;
};

struct Stand {  // an area the player stands in
  const GameObject* object;
  Vec3 at;
  // Half the side of the square the area is treated as, measured from `at`.
  float half;
};

// Holds references to the world, scene, file and report, so all four have to outlive it. One
// Checker serves one level, and its lists are filled once.
class Checker {
 public:
  Checker(World& world, const Scene& level, const SceneFile& file, LevelReport& report)
      : world_(world), level_(level), file_(file), report_(report) {}

  void Gather();
  void CheckRoom();
  void CheckReach();
  void CheckOnboarding();
  void CheckFinale(AssetDatabase& assets, const std::function<void(int)>& run);

 private:
  // Searches the level scene's roots only, so whatever the start and main scenes hold does not
  // count as part of the level.
  template <class T>
  std::vector<T*> All() const {
    std::vector<T*> found;
    for (GameObject* root : level_.roots())
      for (T* c : root->GetComponentsInChildren<T>(true)) found.push_back(c);
    return found;
  }
  // `field` is tacked onto the pointer found, for example "/virtualCamera", and may be empty. The
  // object names are then read back along that pointer, so they describe the entry to edit even
  // when it belongs to an ancestor.
  void Report(const GameObject& object, const char* type, const std::string& field,
              const std::string& what) {
    LevelProblem p;
    p.file = file_.file();
    p.at = file_.PointerOf(object, type) + field;
    p.object = file_.ObjectsOn(p.at);
    p.what = what;
    report_.problems.push_back(std::move(p));
  }
  // A slot's fault, `kind` naming the check: each chain's slots with the same fault make
  // one message, about the first of them, once the check is done (Flush).
  void ReportSlot(const Slot& slot, const char* kind, const std::string& what);
  void Flush();

  World& world_;
  const Scene& level_;
  const SceneFile& file_;
  LevelReport& report_;
  std::vector<DominoChainController*> chains_;
  std::vector<Slot> slots_;
  // Kept with their objects, to name them in messages. Dominoes are not among them, though
  // obstacles_ has those too.
  std::vector<std::pair<const GameObject*, Box2>> walls_;
  std::vector<Box2> obstacles_;
  std::vector<Stand> stands_;
  std::vector<Vec3> pictureDominoes_;
  struct SlotFinding {
    Slot first;
    std::string what;
    int more = 0;
  };
  // A list rather than a map, so the messages come out in the order the faults were found.
  std::vector<std::pair<std::pair<const DominoChainController*, const char*>, SlotFinding>>
      findings_;
  Vec3 start_;
  // Stands in when the player has no capsule collider to take the radius from.
  float radius_ = 0.3f;
};

// Only the first slot's text is kept; later ones of the same chain and kind just add to the count.
// If slots 5, 6 and 7 are too near a wall, the message describes slot 5 and ends with "(and 2 more
// slots of this chain)".
void Checker::ReportSlot(const Slot& slot, const char* kind, const std::string& what) {
  // The kind is compared as a pointer, not as text, so a kind has to be passed from one place in
  // the code; a new check needs a literal of its own.
  for (auto& [key, finding] : findings_)
    if (key.first == slot.chain && key.second == kind) {
      ++finding.more;
      return;
    }
  findings_.push_back({{slot.chain, kind}, {slot, what}});
}

// A slot's place in the file: a spline slot is made from the chain's curve, a hand-placed
// one from its domino.
void Checker::Flush() {
  for (const auto& [key, finding] : findings_) {
    const Slot& slot = finding.first;
    const GameObject& chain = slot.chain->gameObject();
    const SpriteShape* spline = chain.GetComponentInChildren<SpriteShape>(true);
    // The squares made from the curve come first in the chain's list and the hand-placed ones
    // after them, so this count is the border between the two.
    const int fromSpline =
        slot.chain->useSpline && spline ? slot.chain->PlannedSplineSlots(*spline) : 0;
    LevelProblem p;
    p.file = file_.file();
    if (slot.index < fromSpline) {
      p.at = file_.PointerOf(spline->gameObject(), "SpriteShape") + "/points";
    } else {
      // Hand-placed dominoes are listed under the chain entry's second child, counted from 0
      // again: with 12 slots from the curve, index 14 is child 2 there.
      p.at =
          fmt::format("{}/children/1/children/{}", file_.PointerOf(chain), slot.index - fromSpline);
    }
    p.object = file_.ObjectsOn(p.at);
    // Messages count slots from 1, the code from 0.
    p.what = fmt::format("slot {} at {} {}", slot.index + 1, Where(slot.at), finding.what);
    if (finding.more)
      p.what += fmt::format(" (and {} more slot{} of this chain)", finding.more,
                            finding.more > 1 ? "s" : "");
    report_.problems.push_back(std::move(p));
  }
  // Emptied so that the next check starts its own findings and does not report these twice.
  findings_.clear();
}

void Checker::Gather() {
  chains_ = All<DominoChainController>();
  report_.chains = static_cast<int>(chains_.size());
  for (const DominoChainController* chain : chains_) {
    for (size_t i = 0; i < chain->squares.size(); ++i)
      if (const GameObject* square = chain->squares[i].get())
        slots_.push_back({chain, static_cast<int>(i), square->transform().position()});
  }
  report_.slots = static_cast<int>(slots_.size());

  // What the player stands in: the production areas, the upgrade and trash pads, each as
  // large as its trigger volume or its drawn pad, whichever is larger.
  auto stand = [&](const GameObject& area) {
    // Holds the full width until it is halved on storing. A trigger of size 2 at scale 1.5 is 3
    // wide; beside a marker 2.5 wide it wins, and the area gets a half of 1.5. Only x is measured,
    // the area being taken as square.
    float half = 0;
    for (const BoxCollider* box : area.GetComponents<BoxCollider>())
      if (box->isTrigger()) half = std::max(half, box->size().x * area.transform().lossyScale().x);
    for (const GameObject* child : area.children())
      if (child->name() == "Marker")
        if (const auto* pad = child->GetComponent<SpriteRenderer>())
          half = std::max(half, pad->size.x);
    stands_.push_back({&area, area.transform().position(), half / 2});
  };
  for (const auto* area : All<StackModule::StackAreaController>()) stand(area->gameObject());
  for (const auto* area : All<UpgradeTriggerController>()) stand(area->gameObject());
  for (const auto* area : All<StackModule::TrashAreaController>()) stand(area->gameObject());

  // Walls and whatever else stands in the way: solid colliders above the ground, but not the
  // dominoes piled in a production area, which the character walks into.
  for (const BoxCollider* box : All<BoxCollider>()) {
    // Triggers, disabled colliders and those of inactive objects do not stop the character.
    if (box->isTrigger() || !box->gameObject().activeInHierarchy() || !box->enabled()) continue;
    bool inArea = false;
    // Climbs to the root, since a piled domino may sit several levels below its area.
    for (const GameObject* o = &box->gameObject(); o && !inArea; o = o->parent())
      inArea = o->GetComponent<StackModule::StackAreaController>() != nullptr;
    float top = 0;
    const Box2 foot = Footprint(*box, &top);
    // A collider that rises no higher than the ground's top is floor, not an obstacle.
    if (inArea || top <= LevelModule::kGroundTop) continue;
    // Dominoes block the walk but are not walls: one already standing in its slot would otherwise
    // count as a wall too close to that very slot.
    obstacles_.push_back(foot);
    if (!box->gameObject().GetComponent<DominoController>())
      walls_.push_back({&box->gameObject(), foot});
  }
  for (const DominoCreatorTest* field : All<DominoCreatorTest>())
    for (const DominoController* d :
         field->gameObject().GetComponentsInChildren<DominoController>())
      pictureDominoes_.push_back(d->transform().position());

  // Looked for in the whole world rather than in the level scene. The start is the player's
  // defaultPos, not where the character happens to be after the frames run so far.
  if (const auto* player = world_.FindObjectOfType<ThirdPersonModule::PlayerController>(true)) {
    start_ = player->defaultPos;
    if (const auto* body = player->gameObject().GetComponent<CapsuleCollider>())
      radius_ = body->radius();
  }
}

// Compares every slot with the walls, the areas, the later slots and the start, then the areas
// with the walls, with each other and with the pictures' dominoes.
void Checker::CheckRoom() {
  for (size_t i = 0; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    for (const auto& [wall, foot] : walls_) {
      const float d = foot.Distance(s.at.x, s.at.z);
      if (d < kWallClear) {
        ReportSlot(s, "wall",
                   fmt::format("is {:.2f} from the wall {}; keep {} clear", d, NamePath(*wall),
                               kWallClear));
        // One wall too near is enough for this slot.
        break;
      }
    }
    for (const Stand& area : stands_) {
      if (std::abs(s.at.x - area.at.x) < area.half + kAreaClear &&
          std::abs(s.at.z - area.at.z) < area.half + kAreaClear)
        ReportSlot(s, "area",
                   fmt::format("is on or next to the area {}; keep {} clear of its pad",
                               area.object->name(), kAreaClear));
    }
    // Starting after i looks at each pair once and puts the fault on the earlier slot. Gather adds
    // slots chain by chain, so within a chain the later slot also has the higher index.
    for (size_t j = i + 1; j < slots_.size(); ++j) {
      const Slot& o = slots_[j];
      const float d = Distance(s.at, o.at);
      if (o.chain != s.chain && d < kChainsApart) {
        ReportSlot(s, "chains",
                   fmt::format("is {:.2f} from slot {} of {}; keep chains {} apart", d, o.index + 1,
                               o.chain->gameObject().name(), kChainsApart));
        break;
      }
      // The lowest index this looks at is five further on, so a bend is caught where the chain
      // comes back beside itself, not at its normal spacing.
      if (o.chain == s.chain && o.index >= s.index + kSelfApart && d < kSelfClear) {
        ReportSlot(s, "self",
                   fmt::format("is {:.2f} from slot {} of the same chain; keep its stretches "
                               "{} apart",
                               d, o.index + 1, kSelfClear));
        break;
      }
    }
    const float fromStart = std::hypot(s.at.x - start_.x, s.at.z - start_.z);
    if (fromStart < kStartClear)
      ReportSlot(s, "start",
                 fmt::format("is {:.2f} from where the player starts {}; keep {} clear", fromStart,
                             Where(start_), kStartClear));
  }
  // The slots' messages go out before those about the areas, which are reported directly and not
  // merged by chain.
  Flush();
  for (size_t i = 0; i < stands_.size(); ++i) {
    const Stand& a = stands_[i];
    const Box2 pad{a.at.x - a.half, a.at.z - a.half, a.at.x + a.half, a.at.z + a.half};
    for (const auto& [wall, foot] : walls_) {
      // The usual overlap test of two boxes, with the pad widened on every side: a pad from x 1 to
      // 3 meets walls anywhere between 0.7 and 3.3, provided their z ranges meet as well.
      if (foot.x0 < pad.x1 + kAreaWallClear && foot.x1 > pad.x0 - kAreaWallClear &&
          foot.z0 < pad.z1 + kAreaWallClear && foot.z1 > pad.z0 - kAreaWallClear) {
        Report(*a.object, "", "",
               fmt::format("the area at {} overlaps the wall {}", Where(a.at), NamePath(*wall)));
        break;
      }
    }
    for (size_t j = i + 1; j < stands_.size(); ++j) {
      const Stand& b = stands_[j];
      // Too close only when both axes are: pads with halves 1 and 1.5 need their middles 3.5 apart
      // on x or on z, not on both.
      if (std::abs(a.at.x - b.at.x) < a.half + b.half + kAreasApart &&
          std::abs(a.at.z - b.at.z) < a.half + b.half + kAreasApart)
        Report(*a.object, "", "",
               fmt::format("the area at {} overlaps the area {} at {}; keep {} between them",
                           Where(a.at), b.object->name(), Where(b.at), kAreasApart));
    }
    for (const Vec3& p : pictureDominoes_) {
      if (std::abs(p.x - a.at.x) < a.half + kPictureAreaClear &&
          std::abs(p.z - a.at.z) < a.half + kPictureAreaClear) {
        Report(*a.object, "", "",
               fmt::format("a picture's domino at {} stands on or next to this area", Where(p)));
        // One domino is reported for each area, however many of the picture stand there.
        break;
      }
    }
  }
}

// Lays a grid over the level, closes the points where the character's body would meet an obstacle,
// and floods the open ones from the player's start. A slot passes when the flood came near it.
void Checker::CheckReach() {
  if (slots_.empty()) return;
  Box2 bounds{start_.x, start_.z, start_.x, start_.z};
  // The margin of 2 units leaves open ground beyond the outermost slots and walls, so that a way
  // round the outside is found too.
  auto grow = [&](float x, float z) {
    bounds.x0 = std::min(bounds.x0, x - 2), bounds.x1 = std::max(bounds.x1, x + 2);
    bounds.z0 = std::min(bounds.z0, z - 2), bounds.z1 = std::max(bounds.z1, z + 2);
  };
  for (const Slot& s : slots_) grow(s.at.x, s.at.z);
  for (const auto& [wall, foot] : walls_) grow(foot.x0, foot.z0), grow(foot.x1, foot.z1);
  const int w = static_cast<int>((bounds.x1 - bounds.x0) / kCell) + 1;
  const int h = static_cast<int>((bounds.z1 - bounds.z0) / kCell) + 1;
  // At 0.1 a cell the limit is 40,000 square units, about 200 by 200; a larger level ends the
  // check here with nothing reported. The product is taken in long long because it could overflow
  // an int.
  if (static_cast<long long>(w) * h > 4000000) return;  // no level is that large
  auto cx = [&](int i) { return bounds.x0 + static_cast<float>(i) * kCell; };
  auto cz = [&](int j) { return bounds.z0 + static_cast<float>(j) * kCell; };
  // Both grids are stored row by row, the point (i, j) at j * w + i.
  std::vector<char> open(static_cast<size_t>(w) * h, 1), seen(open.size(), 0);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      for (const Box2& o : obstacles_)
        if (o.Contains(cx(i), cz(j), radius_)) {
          open[static_cast<size_t>(j) * w + i] = 0;
          break;
        }
  const int si = static_cast<int>(std::lround((start_.x - bounds.x0) / kCell));
  const int sj = static_cast<int>(std::lround((start_.z - bounds.z0) / kCell));
  std::vector<std::pair<int, int>> todo;
  // If the start itself is blocked the list stays empty, nothing is flooded, and every slot is
  // reported as out of reach.
  if (si >= 0 && si < w && sj >= 0 && sj < h && open[static_cast<size_t>(sj) * w + si]) {
    todo.push_back({si, sj});
    seen[static_cast<size_t>(sj) * w + si] = 1;
  }
  while (!todo.empty()) {
    const auto [i, j] = todo.back();
    todo.pop_back();
    // Steps go along the axes only, so the walk cannot slip diagonally between two obstacles that
    // touch at a corner.
    const int next[4][2] = {{i + 1, j}, {i - 1, j}, {i, j + 1}, {i, j - 1}};
    for (const auto& n : next) {
      if (n[0] < 0 || n[0] >= w || n[1] < 0 || n[1] >= h) continue;
      const size_t k = static_cast<size_t>(n[1]) * w + n[0];
      if (!open[k] || seen[k]) continue;
      // Marked when queued, not when taken out, so a point enters the list once at the most. The
      // order of visits does not matter, as only the set reached is used.
      seen[k] = 1;
      todo.push_back({n[0], n[1]});
    }
  }
  for (const Slot& s : slots_) {
    bool reached = false;
    // Three cells each way, a block of 7 by 7 points whose corners are about 0.42 off. The slot's
    // own point may be closed, for instance by a domino standing in it, and the slot still passes
    // if a point near it was reached.
    const int r = static_cast<int>(kReach / kCell);
    const int i0 = static_cast<int>(std::lround((s.at.x - bounds.x0) / kCell));
    const int j0 = static_cast<int>(std::lround((s.at.z - bounds.z0) / kCell));
    for (int j = j0 - r; j <= j0 + r && !reached; ++j)
      for (int i = i0 - r; i <= i0 + r && !reached; ++i)
        reached = i >= 0 && i < w && j >= 0 && j < h && seen[static_cast<size_t>(j) * w + i];
    if (!reached)
      ReportSlot(
          s, "reach",
          fmt::format("cannot be reached by the character from its start {}", Where(start_)));
  }
  Flush();
}

// Checks that the lesson has its areas, its guide arrows and the arrows' cameras. Only the first
// OnBoardingController found is looked at.
void Checker::CheckOnboarding() {
  const std::vector<OnBoardingController*> lessons = All<OnBoardingController>();
  if (lessons.empty()) {
    LevelProblem p{file_.file(), "", "",
                   "the first level needs an OnBoardingController, for the player's first lesson"};
    report_.problems.push_back(std::move(p));
    return;
  }
  const OnBoardingController& lesson = *lessons.front();
  auto arrows = [](const Component* owner) {
    return owner ? owner->gameObject().GetComponentsInChildren<Core::AreaArrowController>(true)
                 : std::vector<Core::AreaArrowController*>();
  };
  // Without an owner the fault goes to the lesson's own field; with one but too few arrows, to the
  // owner. An arrow that was found is checked for its camera even when there are too few.
  auto need = [&](const char* field, const Component* owner, size_t count, const char* what) {
    const auto found = arrows(owner);
    if (!owner) {
      Report(lesson.gameObject(), "OnBoardingController", std::string("/") + field,
             fmt::format("the lesson needs {}", what));
    } else if (found.size() < count) {
      Report(owner->gameObject(), "", "",
             fmt::format("the lesson needs {} guide arrow{} here ({}), found {}", count,
                         count > 1 ? "s" : "", what, found.size()));
    }
    for (const Core::AreaArrowController* arrow : found)
      if (!arrow->virtualCamera)
        Report(arrow->gameObject(), "AreaArrowController", "/virtualCamera",
               "the guide arrow needs the camera that shows its target");
  };
  need("stackAreaController", lesson.stackAreaController.get(), 1,
       "the production area the player is led to first");
  need("dominoChainController", lesson.dominoChainController.get(), 2,
       "the chain the player fills first, an arrow to its empty slots and one to the finish");
  // Taken from the level's objects, not from a field of the lesson, and the first one found has to
  // carry the arrow.
  const std::vector<UpgradeTriggerController*> upgrades = All<UpgradeTriggerController>();
  if (upgrades.empty())
    Report(lesson.gameObject(), "", "", "the lesson needs an upgrade area in this level");
  else
    need("upgradeTriggerController", upgrades.front(), 1, "the way to the upgrade area");
}

// Fills every slot, presses the finale's button as a player would, and follows each domino until
// the level completes or nothing more falls.
void Checker::CheckFinale(AssetDatabase& assets, const std::function<void(int)>& run) {
  // The reference turns empty once the domino is destroyed, so its place and number are copied
  // here for the report.
  struct Watched {
    Ref<DominoController> domino;
    const GameObject* group;  // the chain or the picture
    int index;
    Vec3 at;
    bool fell = false;
  };
  std::vector<Watched> watched;
  for (DominoChainController* chain : chains_) {
    const GameObject* sample = chain->dominoSample.get();
    if (!sample) sample = assets.Template("Prefabs/Domino", nullptr);
    if (!sample) return;
    // Walks a copy of the list, so that seating a domino may alter the chain's own without
    // upsetting the loop.
    for (const auto& square : std::vector<Ref<GameObject>>(chain->squares))
      if (square && !square->GetComponent<DominoSlotController>()->isFull)
        SeatDomino(world_, *sample, *square);
  }
  // Gives the game a frame to notice that the slots are full before the button is looked for.
  run(1);
  const std::vector<LevelCompleteTrigger*> finish = All<LevelCompleteTrigger>();
  if (finish.empty() || !finish.front()->button ||
      !finish.front()->gameObject().activeInHierarchy()) {
    LevelProblem p{file_.file(), "", "",
                   "with every slot full the finale was not offered (no TOPPLE! button shown)"};
    report_.problems.push_back(std::move(p));
    return;
  }
  // Gathered after the filling, so the dominoes just seated are watched along with those that
  // stood there before.
  for (DominoChainController* chain : chains_)
    for (size_t i = 0; i < chain->dominos.size(); ++i)
      if (DominoController* d = chain->dominos[i].get())
        watched.push_back(
            {d, &chain->gameObject(), static_cast<int>(i), d->transform().position()});
  for (const DominoCreatorTest* field : All<DominoCreatorTest>()) {
    int i = 0;
    for (DominoController* d : field->gameObject().GetComponentsInChildren<DominoController>())
      watched.push_back({d, &field->gameObject(), i++, d->transform().position()});
  }

  bool completed = false;
  // The listener refers to a local of this function, so the game must not be ticked again after
  // CheckFinale returns.
  LevelModule::LevelSelector::instance->OnLevelComplete.AddListener([&] { completed = true; });
  finish.front()->button->onClick.Invoke();
  float still = 0;
  for (float t = 0; t < kFinaleSeconds && !completed && still < kStillSeconds; t += kFrame) {
    run(1);
    bool fellNow = false, cleared = false;
    for (Watched& w : watched) {
      // A domino gone after it was seen to fall means the clearing has started. One gone without
      // having been seen to fall does not end the run, and is counted as standing.
      if (!w.domino) {
        cleared = cleared || w.fell;
        continue;
      }
      // Remembered for good, because the domino may be destroyed before the count is made.
      if (w.domino->isBroken && !w.fell) w.fell = fellNow = true;
    }
    if (cleared) break;  // the monitor has begun to clear the fallen ones away
    // Any new fall starts the wait afresh; about 300 frames in a row without one end the run.
    still = fellNow ? 0 : still + kFrame;
  }
  std::map<const GameObject*, std::vector<const Watched*>> standing;
  for (const Watched& w : watched) {
    if (w.fell) {
      ++report_.toppled;
    } else {
      ++report_.standing;
      standing[w.group].push_back(&w);
    }
  }
  // One message for each chain or picture that has dominoes left, however many they are.
  for (const auto& [group, left] : standing) {
    std::vector<const Watched*> all;
    for (const Watched& w : watched)
      if (w.group == group) all.push_back(&w);
    // Where the topple stopped: a standing domino beside a fallen one, else the first.
    const Watched* stop = left.front();
    // `all` keeps the order along the group, so neighbours in it are neighbours in the row. If the
    // first two of five fell, the third is the first standing one beside a fallen one, and the
    // message says the topple stops before domino 3.
    for (size_t i = 0; i < all.size(); ++i)
      if (!all[i]->fell &&
          ((i > 0 && all[i - 1]->fell) || (i + 1 < all.size() && all[i + 1]->fell))) {
        stop = all[i];
        break;
      }
    const bool chain = group->GetComponent<DominoChainController>() != nullptr;
    // With nothing fallen there is no place where the topple stopped, so the message names the
    // first domino instead.
    const bool none = left.size() == all.size();
    Report(*group, chain ? "DominoChainController" : "DominoCreatorTest", "",
           fmt::format("the finale leaves {} of its {} dominoes standing; {} domino {} at {}",
                       left.size(), all.size(),
                       none ? "none falls, the first is" : "the topple stops before",
                       stop->index + 1, Where(stop->at)));
  }
}

// Expects a scene that LevelSceneOf has accepted; std::stoi throws when there are no digits after
// the last slash.
int IndexOf(const std::string& scene) {
  const std::string digits = scene.substr(scene.rfind('/') + 1);
  return std::stoi(digits);
}

}  // namespace

// With all parts present it reads "3.json: /objects/2 (Walls): what"; an empty file, pointer or
// object is left out along with its punctuation.
std::string LevelProblem::Format() const {
  std::string out = file.empty() ? std::string() : file + ": ";
  if (!at.empty()) out += at + (object.empty() ? ": " : " (" + object + "): ");
  return out + what;
}

// Takes "3", "3.json" and "Scenes/Levels/3" alike and gives the same scene path for each. `scene`
// is written only on success and `error` only on failure.
bool LevelSceneOf(const std::string& text, std::string* scene, std::string* error) {
  std::string digits = text;
  const std::string prefix = LevelModule::LevelScenePath(0).substr(0, 14);  // "Scenes/Levels/"
  if (digits.rfind(prefix, 0) == 0) digits = digits.substr(prefix.size());
  if (digits.size() >= 5 && digits.compare(digits.size() - 5, 5, ".json") == 0)
    digits.resize(digits.size() - 5);
  // Seven digits at the most keep std::stoi within an int. Leading zeros pass and vanish in the
  // path, so "007" names level 7.
  const bool number =
      !digits.empty() && digits.size() <= 7 &&
      std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!number) {
    *error = "expected a level number or a level scene like Scenes/Levels/3, not " + text;
    return false;
  }
  *scene = LevelModule::LevelScenePath(std::stoi(digits));
  return true;
}

std::vector<std::string> EveryLevelScene(const std::string& assetsDir) {
  std::vector<int> numbers;
  // With an error code the iterator does not throw on a missing folder but is at its end at once,
  // which gives an empty list.
  std::error_code ignored;
  const std::filesystem::path dir = std::filesystem::path(assetsDir) / "Scenes" / "Levels";
  for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) {
    std::string scene, error;
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".json" && LevelSceneOf(name, &scene, &error))
      numbers.push_back(IndexOf(scene));
  }
  // Sorted as numbers, so level 10 comes after 9 and not after 1.
  std::sort(numbers.begin(), numbers.end());
  std::vector<std::string> scenes;
  for (int n : numbers) scenes.push_back(LevelModule::LevelScenePath(n));
  return scenes;
}

LevelReport ValidateLevel(const std::string& assetsDir, const std::string& scene) {
  LevelReport report;
  report.scene = scene;
  std::string named, error;
  // The scene has to be in its full form already: "3" is understood by LevelSceneOf but differs
  // from the path it gives, and is refused here.
  if (!LevelSceneOf(scene, &named, &error) || named != scene) {
    report.problems.push_back({"", "", "", error.empty() ? "not a level scene: " + scene : error});
    return report;
  }
  const int index = IndexOf(scene);
  GameOptions options;
  options.assetsDir = assetsDir;
  options.echoLog = false;
  options.level = index;
  // The lesson done: the finale runs as for a player who has learnt the game.
  auto save = std::make_unique<MemorySaveStore>(
      std::map<std::string, int, std::less<>>{{"onboardstep", 5}});
  Game game(options, std::move(save));
  World& world = game.world();
  const SceneFile file(game.assets().FileOf(scene));
  SceneFailures failures(world);
  std::string failure;
  auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) game.Tick(kFrame);
  };

  // The start scene hands over to the main scene after a second; the level follows.
  const Scene* level = nullptr;
  // Waits ten seconds of game time at the most, and stops at the first failure so that its message
  // is the one reported.
  for (int frame = 0; frame < 600 && !level; ++frame) {
    run(1);
    if (!failures.Check(&failure)) break;
    for (const auto& s : world.scenes())
      if (s->path() == scene) level = s.get();
  }
  if (!failure.empty() || !level) {
    std::string message = failure.empty() ? scene + " did not load" : failure;
    // "Scenes/Levels/3 could not be loaded: <the content error>"
    const size_t cause = message.find(" could not be loaded: ");
    // Skips the 22 characters of that phrase, which leaves the content error in the form ProblemOf
    // takes apart.
    if (cause != std::string::npos) message = message.substr(cause + 22);
    report.problems.push_back(ProblemOf(message, file));
    return report;
  }
  run(2);  // the level's start: the chains lay out their slots

  Checker checker(world, *level, file, report);
  checker.Gather();
  checker.CheckRoom();
  checker.CheckReach();
  // Only level 0 carries the player's first lesson.
  if (index == 0) checker.CheckOnboarding();
  checker.CheckFinale(game.assets(), run);
  return report;
}

bool ValidateLevels(const std::string& assetsDir, const std::vector<std::string>& named,
                    std::FILE* out) {
  std::vector<std::string> scenes;
  for (const std::string& text : named) {
    std::string scene, error;
    if (LevelSceneOf(text, &scene, &error)) scenes.push_back(scene);
  }
  // An empty list of names asks for every level in the folder.
  if (named.empty()) scenes = EveryLevelScene(assetsDir);
  if (scenes.empty()) {
    std::fprintf(out, "no level scenes in %s/Scenes/Levels\n", assetsDir.c_str());
    return false;
  }
  // A level with faults does not stop the run; the rest are still checked, and the result is true
  // only if all of them passed.
  bool all = true;
  for (const std::string& scene : scenes) {
    const LevelReport report = ValidateLevel(assetsDir, scene);
    if (report.ok()) {
      std::fprintf(out, "%s: ok: %d chains, %d slots; the finale topples all %d dominoes\n",
                   scene.c_str(), report.chains, report.slots, report.toppled);
    } else {
      std::fprintf(out, "%s: %zu problem%s\n", scene.c_str(), report.problems.size(),
                   report.problems.size() > 1 ? "s" : "");
      for (const LevelProblem& p : report.problems) std::fprintf(out, "  %s\n", p.Format().c_str());
    }
    // Each level's lines appear before the next one starts, as playing a finale can take a while.
    std::fflush(out);
    all = all && report.ok();
  }
  return all;
}

}  // namespace Quillfen::App
