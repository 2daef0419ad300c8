#pragma once

#include <string>

#include "platform/content/reflect.h"
#include "platform/scene/game_object.h"
#include "platform/signal/signal.h"

namespace Platform {
class Image;
class Collider;
}  // namespace Platform

// A trigger volume on the ground that the character walks into: it reports
// entering and leaving, and counts one second of continuous presence while a
// progress image runs down.
class AreaTrigger : public Platform::Reflect<AreaTrigger> {
 public:
  static constexpr const char* kTypeName = "AreaTrigger";
  static void Describe(Platform::Fields<AreaTrigger>& f);

  bool showProgressUI = true;
  Platform::Ref<Platform::GameObject> progressUI;
  // Without a progressUI of its own, the trigger makes one from this template (rooted in a
  // ProgressDisplay) at the first stay: a level full of dominoes carries none it never shows.
  Platform::Ref<Platform::GameObject> progressSample;
  Platform::Ref<Platform::Image> fillImage;
  Platform::Ref<Platform::Image> iconSlot;
  std::string iconForSprite;
  Platform::Signal<> OnTimerDone;
  Platform::Signal<Platform::Collider&> OnExit;
  Platform::Signal<Platform::Collider&> OnEnter;
  bool inArea = false;
  float timer = 1;

  // Ends the counting of a stay and hides the progress display.
  void SetDefault();

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  // Entries and leaves reach the area also while it is disabled; it ignores them then.
  void OnTriggerEnter(Platform::Collider& other) override;
  void OnTriggerExit(Platform::Collider& other) override;

 private:
  void MakeProgressUI();
};
