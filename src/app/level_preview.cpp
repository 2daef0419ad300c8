#include "app/level_preview.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/level_validator.h"
#include "app/scene_failures.h"
#include "core/game_controller.h"
#include "domino/domino_controller.h"
#include "level/level_controller.h"
#include "level/level_selector.h"
#include "platform/camera/camera.h"
#include "platform/camera/camera_director.h"
#include "platform/camera/virtual_camera.h"
#include "platform/math/quat.h"
#include "platform/render/outline.h"
#include "platform/save/save_store.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "stack/stack_area_controller.h"

namespace Quillfen::App {

using namespace Platform;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// A finale is over once nothing has fallen for this long.
constexpr float kFinaleQuiet = 1.5f;
constexpr const char* kOverlay = "EditorOverlay";
// Characters on a line of the overlay, whose canvas is 1080 units wide.
constexpr size_t kOverlayColumns = 72;

float Radians(float degrees) { return degrees * 3.14159265f / 180.0f; }

Quat Facing(const FreeCamera& c) { return Euler({c.pitch, c.yaw, 0}); }

const Scene* SceneOf(World& world, const std::string& path) {
  for (const auto& s : world.scenes())
    if (s->path() == path) return s.get();
  return nullptr;
}

// The level's dominoes: its chains' and its pictures', not those piled in production areas.
std::vector<DominoController*> LevelDominoes(World& world, const std::string& scene) {
  std::vector<DominoController*> out;
  const Scene* level = SceneOf(world, scene);
  if (!level) return out;
  for (GameObject* root : level->roots())
    for (DominoController* d : root->GetComponentsInChildren<DominoController>()) {
      bool piled = false;
      for (const GameObject* o = &d->gameObject(); o && !piled; o = o->parent())
        piled = o->GetComponent<StackModule::StackAreaController>() != nullptr;
      if (!piled) out.push_back(d);
    }
  return out;
}

// The line of text at the top of the screen: what went wrong, or how to drive the view.
void ShowOverlay(World& world, const std::string& text) {
  GameObject* overlay = world.Find(kOverlay);
  if (!overlay) {
    overlay = &world.CreateObject(kOverlay);
    auto& canvas = overlay->AddComponent<Canvas>();
    canvas.referenceResolution = {1080, 1920};
    auto& rect = overlay->AddComponent<UiRect>();
    rect.anchorMin = {0, 0}, rect.anchorMax = {1, 1}, rect.sizeDelta = {0, 0};
    GameObject& panel = world.CreateObject("Panel", overlay);
    auto& back = panel.AddComponent<UiRect>();
    back.anchorMin = {0, 1}, back.anchorMax = {1, 1}, back.pivot = {0.5f, 1};
    back.sizeDelta = {0, 300};
    panel.AddComponent<Image>().color = {0, 0, 0, 0.6f};
    GameObject& label = world.CreateObject("Text", &panel);
    auto& area = label.AddComponent<UiRect>();
    area.anchorMin = {0, 0}, area.anchorMax = {1, 1}, area.sizeDelta = {-40, -20};
    auto& words = label.AddComponent<Text>();
    words.fontSize = 26;
    words.alignment = TextAnchor::UpperLeft;
    words.color = {1, 1, 1, 1};
  }
  Text* words = overlay->GetComponentInChildren<Text>(true);
  if (!words) return;
  words->text = text;
  // As high as its lines.
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  if (auto* panel = overlay->GetChild(0)->GetComponent<UiRect>())
    panel->sizeDelta = {0, static_cast<float>(lines * words->fontSize) * 1.3f + 20};
}

}  // namespace

// Folded between words to the overlay's width, with the content folder named short.
std::string LevelPreview::Wrapped(std::string line) const {
  if (line.rfind(assetsDir_ + "/", 0) == 0) line.replace(0, assetsDir_.size(), "assets");
  std::string out;
  size_t column = 0;
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    if (column > 0 && column + 1 + word.size() > kOverlayColumns) {
      out += "\n    ";
      column = 4;
    } else if (column > 0) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
  }
  return out;
}

bool ContentWatch::Changed() {
  std::map<std::string, std::filesystem::file_time_type> now;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code ignored;
    if (it->is_regular_file(ignored)) now[it->path().string()] = it->last_write_time(ignored);
  }
  const bool changed = now != times_;
  times_ = std::move(now);
  return changed;
}

Vec3 FreeCamera::position() const { return target - (Facing(*this) * Vec3::Forward()) * distance; }

void FreeCamera::Pan(float dx, float dy, float height, float fieldOfView) {
  // The ground's width of a pixel at the point looked at.
  const float perPixel = 2 * distance * std::tan(Radians(fieldOfView) / 2) / std::max(height, 1.0f);
  const float s = std::sin(Radians(yaw)), c = std::cos(Radians(yaw));
  const Vec3 right{c, 0, -s}, ahead{s, 0, c};
  // Dragging right moves the ground right: the point looked at goes left.
  target = target - right * (dx * perPixel) + ahead * (dy * perPixel / std::sin(Radians(pitch)));
}

void FreeCamera::Zoom(float factor) {
  distance = std::clamp(distance / std::max(factor, 0.01f), 2.0f, 300.0f);
}

LevelPreview::LevelPreview(std::string assetsDir, std::string scene, int screenWidth,
                           int screenHeight)
    : assetsDir_(std::move(assetsDir)),
      scene_(std::move(scene)),
      screenWidth_(screenWidth),
      screenHeight_(screenHeight),
      watch_(assetsDir_) {}

void LevelPreview::SetScreen(int width, int height) {
  screenWidth_ = width, screenHeight_ = height;
  if (game_) game_->world().input().SetScreenSize(width, height);
}

std::unique_ptr<Game> LevelPreview::Build(std::string* error) {
  std::string named;
  if (!LevelSceneOf(scene_, &named, error)) return nullptr;
  GameOptions options;
  options.assetsDir = assetsDir_;
  options.echoLog = false;
  options.level = std::stoi(named.substr(named.rfind('/') + 1));
  options.screenWidth = screenWidth_;
  options.screenHeight = screenHeight_;
  auto save = std::make_unique<MemorySaveStore>(
      std::map<std::string, int, std::less<>>{{"onboardstep", 5}});
  auto game = std::make_unique<Game>(options, std::move(save));
  World& world = game->world();
  // Not playing: the chains show their preview, and nothing starts the level's play.
  world.SetPlaying(false);
  SceneFailures failures(world);
  bool loaded = false;
  for (int frame = 0; frame < 600 && !loaded; ++frame) {
    game->Tick(kFrame);
    if (!failures.Check(error)) return nullptr;
    loaded = SceneOf(world, scene_) != nullptr;
  }
  if (!loaded) {
    *error = scene_ + " did not load";
    return nullptr;
  }
  // The chains lay themselves out with dominoes in the frames after their start.
  for (int i = 0; i < 3; ++i) game->Tick(kFrame);
  if (!failures.Check(error)) return nullptr;
  return game;
}

bool LevelPreview::Load() {
  const auto start = std::chrono::steady_clock::now();
  // The game's two singletons belong to one world at a time, and every game built here sets
  // them and clears them as it goes: the shown one gets them back whatever becomes of the new.
  Core::GameController* const game = Core::GameController::instance;
  LevelModule::LevelSelector* const selector = LevelModule::LevelSelector::instance;
  problems_.clear();
  // What the validator finds goes up beside the level, and a version that loads is shown.
  for (const LevelProblem& p : ValidateLevel(assetsDir_, scene_).problems)
    problems_.push_back(p.Format());
  std::string error;
  std::unique_ptr<Game> built = Build(&error);
  const bool loaded = built != nullptr;
  if (!loaded) {
    // The validator has said it already, with the names of the objects on the way.
    if (problems_.empty()) problems_.push_back(error);
    built.reset();
    Core::GameController::instance = game;
    LevelModule::LevelSelector::instance = selector;
  } else {
    retired_ = std::move(game_);
    game_ = std::move(built);
    finale_ = finaleSettled_ = false;
    standing_.clear();
  }
  if (game_ && !cameraPlaced_) {
    // First seen from the level's own finale camera.
    if (const auto* level = game_->world().FindObjectOfType<LevelController>(true);
        level && level->virtualCamera) {
      const Transform& t = level->virtualCamera->transform();
      const Vec3 angles = t.eulerAngles();
      camera_.pitch = angles.x > 180 ? angles.x - 360 : angles.x;
      camera_.yaw = angles.y;
      camera_.distance = t.position().y / std::max(std::sin(Radians(camera_.pitch)), 0.1f);
      camera_.target = t.position() + (t.rotation() * Vec3::Forward()) * camera_.distance;
    }
    cameraPlaced_ = true;
  }
  lastLoadSeconds_ =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (game_) Present();
  return loaded;
}

bool LevelPreview::Poll() {
  // A tool that writes several files is let finish: the level loads once they stand still.
  if (watch_.Changed()) {
    settling_ = true;
    return false;
  }
  if (!settling_) return false;
  settling_ = false;
  Load();
  return true;
}

void LevelPreview::StartFinale() {
  if (!game_) return;
  World& world = game_->world();
  const auto* level = world.FindObjectOfType<LevelController>(true);
  const float speed = level ? level->dominoDropSpeed : 0.35f;
  const std::vector<DominoController*> dominoes = LevelDominoes(world, scene_);
  finaleDominoes_ = static_cast<int>(dominoes.size());
  for (DominoController* d : dominoes)
    if (d->isTrigger && !d->isBroken) d->DropDomino(Vec3::Zero(), speed);
  finale_ = true;
  finaleSettled_ = false;
  sinceLastFall_ = 0;
  fallen_ = 0;
  standing_.clear();
}

void LevelPreview::Tick() {
  if (!game_) return;
  game_->Tick(kFrame);
  if (finale_ && !finaleSettled_) {
    const std::vector<DominoController*> dominoes = LevelDominoes(game_->world(), scene_);
    int fallen = 0;
    for (const DominoController* d : dominoes) fallen += d->isBroken;
    sinceLastFall_ = fallen > fallen_ ? 0 : sinceLastFall_ + kFrame;
    fallen_ = std::max(fallen_, fallen);
    if (sinceLastFall_ >= kFinaleQuiet) {
      finaleSettled_ = true;
      for (DominoController* d : dominoes) {
        if (d->isBroken) continue;
        standing_.push_back(d->transform().position());
        // Ringed in red: these stayed up.
        for (Outline* ring : d->gameObject().GetComponentsInChildren<Outline>(true))
          ring->color = {1, 0.1f, 0.1f, 1}, ring->width = 8;
      }
    }
  }
  Present();
}

void LevelPreview::Present() {
  World& world = game_->world();
  // The designer looks with a camera of their own, at the level without the game's screens.
  if (auto* director = world.FindObjectOfType<CameraDirector>(true)) {
    director->SetEnabled(false);
    director->transform().SetPosition(camera_.position());
    director->transform().SetRotation(Facing(camera_));
  }
  for (const char* hidden : {"Canvas", "FinishTrigger"})
    if (GameObject* screen = world.Find(hidden); screen && screen->activeSelf())
      screen->SetActive(false);
  std::string text =
      fmt::format("{}   drag: move   wheel: zoom   F: finale   R: reload   Esc: quit", scene_);
  if (finaleSettled_)
    text += standing_.empty()
                ? fmt::format("\nfinale: all {} dominoes fell", finaleDominoes_)
                : fmt::format("\nfinale: {} of {} dominoes stayed standing (ringed red)",
                              standing_.size(), finaleDominoes_);
  for (size_t i = 0; i < problems_.size() && i < 6; ++i) {
    text += '\n';
    text += Wrapped(problems_[i]);
  }
  if (problems_.size() > 6) text += fmt::format("\n... {} more", problems_.size() - 6);
  ShowOverlay(world, text);
}

}  // namespace Quillfen::App
