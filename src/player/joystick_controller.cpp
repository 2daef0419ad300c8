#include "player/joystick_controller.h"

#include <algorithm>

#include "core/game_controller.h"
#include "core/level_session.h"
#include "platform/content/fields.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"
#include "player/player_controller.h"

namespace Quillfen::JoystickModule {

using namespace Platform;

void JoystickController::Describe(Fields<JoystickController>& f) {
  f.field("joystickBig", &JoystickController::joystickBig)
      .field("joystickSmall", &JoystickController::joystickSmall)
      .field("OnTouchBegan", &JoystickController::OnTouchBegan)
      .field("OnTouchEnd", &JoystickController::OnTouchEnd)
      .field("jostickBigSize", &JoystickController::jostickBigSize)
      .field("jostickSmallSize", &JoystickController::jostickSmallSize)
      .field("blocked", &JoystickController::blocked);
}

// A quarter and an eighth of the screen's shorter side: its width on a phone held upright, and
// a stick that still fits a thumb in a landscape window.
void JoystickController::FitScreen() {
  const Input& input = world().input();
  const int side = std::min(input.screenWidth(), input.screenHeight());
  if (side == fittedSide_) return;
  fittedSide_ = side;
  jostickBigSize = static_cast<float>(side / 4);
  jostickSmallSize = static_cast<float>(side / 8);
}

// The stick's canvas spans the screen; its images are placed in pixels from its bottom-left
// corner, under a notch too, since the finger can be anywhere.
void JoystickController::BuildStick() {
  World& w = world();
  GameObject& canvas = w.CreateObject("Stick", &gameObject());
  canvas.SetActive(false);
  canvas.AddComponent<Canvas>();
  auto child = [&](const char* name, GameObject& parent, bool stretched) -> UiRect& {
    UiRect& r = w.CreateObject(name, &parent).AddComponent<UiRect>();
    r.anchorMin = Vec2::Zero();
    r.anchorMax = stretched ? Vec2::One() : Vec2::Zero();
    if (stretched) r.sizeDelta = Vec2::Zero();
    return r;
  };
  // What the stick shows only looks: touches go through it to what lies below.
  auto image = [](UiRect& r, const std::string& sprite, Rgba color) {
    Image& i = r.gameObject().AddComponent<Image>();
    i.sprite = sprite;
    i.color = color;
    i.raycastTarget = false;
  };
  GameObject& screen = child("Screen", canvas, true).gameObject();
  UiRect& base = child("Base", screen, false);
  // A faint disc under the rim, so the stick reads on a light ground.
  image(base, "Disc", {0, 0, 0, 0.18f});
  image(child("Rim", base.gameObject(), true), joystickBig, {1, 1, 1, 0.6f});
  UiRect& knob = child("Knob", screen, false);
  image(knob, joystickSmall, {1, 1, 1, 0.85f});
  stick_ = &canvas;
  base_ = &base;
  knob_ = &knob;
}

void JoystickController::ShowStick() {
  if (!stick_) return;
  const bool held = !touches.empty();
  stick_->SetActive(held);
  if (!held) return;
  const InputTouch& touch = touches.front();
  const Vec3 anchor = touch.firstInputPos;
  // The knob follows the finger of this frame; the anchor moves on the physics steps.
  Vec3 finger = anchor;
  for (const Touch& t : world().input().touches())
    if (t.fingerId == touch.touchId) finger = {t.position.x, t.position.y, 0};
  const float reach = jostickBigSize * 0.5f;
  Vec3 offset = finger - anchor;
  if (Magnitude(offset) > reach) offset = Normalized(offset) * reach;
  const float scale = stick_->GetComponent<Canvas>()->scaleFactor();
  auto place = [scale](UiRect& r, Vec3 at, float size) {
    r.anchoredPosition = Vec2{at.x, at.y} / scale;
    r.sizeDelta = Vec2{size, size} / scale;
  };
  place(*base_, anchor, jostickBigSize);
  place(*knob_, anchor + offset, jostickSmallSize);
}

void JoystickController::Start() {
  FitScreen();
  BuildStick();
  Core::LevelSession& session = *Core::LevelSession::instance;
  Ref<JoystickController> self(this);
  session.ListenToEveryLevelEnd(*this, [self] { self->EndTouch(); });
  session.Player()->OnTogglePlayer.AddListener(this, [](JoystickController& self, bool on) {
    if (!on) self.EndTouch();
  });
}

void JoystickController::EndTouch() {
  OnTouchEnd.Invoke();
  ResetTouches();
}

void JoystickController::OnDisable() {
  ResetTouches();
  if (stick_) stick_->SetActive(false);
}

void JoystickController::LateUpdate() { ShowStick(); }

bool JoystickController::CanAct() const {
  const auto* game = Core::GameController::instance;
  const auto* session = Core::LevelSession::instance;
  return game && game->IsRunning() && session && session->PlayerPlaying();
}

void JoystickController::Update() {
  // A resized window or a turned phone gets a stick of its own size.
  FitScreen();
  if (world().time().timeScale == 0) {
    if (!touches.empty()) EndTouch();
    return;
  }
  for (const Touch& touch : world().input().touches()) {
    if (!CanAct()) return;
    if (touch.phase == TouchPhase::Began && !blocked) {
      ResetTouches();
      InputTouch tracked;
      tracked.touchId = touch.fingerId;
      tracked.firstInputPos = {touch.position.x, touch.position.y, 0};
      touches.push_back(tracked);
      OnTouchBegan.Invoke();
    } else if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
      // A cancelled touch (the system took it away) ends the stick like a lifted
      // finger; otherwise the character would run on with nothing held.
      auto it = std::find_if(touches.begin(), touches.end(),
                             [&](const InputTouch& t) { return t.touchId == touch.fingerId; });
      if (it == touches.end()) continue;
      // Erased before the listeners run: one of them may end every touch.
      touches.erase(it);
      OnTouchEnd.Invoke();
    }
  }
}

void JoystickController::FixedUpdate() {
  for (const Touch& touch : world().input().touches()) {
    if (!CanAct() || blocked) return;
    if (touch.phase != TouchPhase::Moved && touch.phase != TouchPhase::Stationary) continue;
    auto it = std::find_if(touches.begin(), touches.end(),
                           [&](const InputTouch& t) { return t.touchId == touch.fingerId; });
    if (it == touches.end()) continue;
    const Vec3 p{touch.position.x, touch.position.y, 0};
    const Vec3 a = it->firstInputPos;
    it->presentInputPos = p;
    it->direction = p - a;
    const float radius = jostickBigSize * 0.5f;
    const float d = Distance(a, p);
    if (d > radius) {
      const Vec3 offset = p - a;
      const Vec3 u = Magnitude(offset) > 0.00001f ? offset / Magnitude(offset) : Vec3{};
      it->firstInputPos = a + u * (d - radius);
    }
    // Listeners may end the touch, so the entry is not used after this.
    // A screen under four pixels wide leaves no stick to tilt, rather than a division by 0.
    const float span = jostickBigSize - jostickSmallSize;
    const Vec3 reported = span > 0 ? it->direction / span : Vec3::Zero();
    OnTouchMove.Invoke(reported);
  }
}

}  // namespace Quillfen::JoystickModule
