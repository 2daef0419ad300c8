#include "core/area_trigger.h"

#include "core/progress_display.h"
#include "platform/content/fields.h"
#include "platform/physics/collider.h"
#include "platform/scene/world.h"
#include "platform/ui/image.h"

using namespace Platform;

void AreaTrigger::Describe(Fields<AreaTrigger>& f) {
  f.field("showProgressUI", &AreaTrigger::showProgressUI)
      .field("progressUI", &AreaTrigger::progressUI)
      .field("progressSample", &AreaTrigger::progressSample)
      .field("fillImage", &AreaTrigger::fillImage)
      .field("iconSlot", &AreaTrigger::iconSlot)
      .field("iconForSprite", &AreaTrigger::iconForSprite)
      .field("OnTimerDone", &AreaTrigger::OnTimerDone)
      .field("inArea", &AreaTrigger::inArea)
      .field("timer", &AreaTrigger::timer);
}

void AreaTrigger::Awake() {
  if (iconSlot) iconSlot->sprite = iconForSprite;
  if (fillImage) fillImage->SetFillAmount(1);
}

// Idle from the start unless a stay is under way: a chain of new dominoes does not each
// have a first Update only to step out of the calls.
void AreaTrigger::OnEnable() {
  if (!inArea || timer <= 0) PauseUpdates(true);
}

void AreaTrigger::MakeProgressUI() {
  GameObject& made = world().Instantiate(*progressSample, &gameObject());
  progressUI = &made;
  if (const auto* parts = made.GetComponent<ProgressDisplay>()) {
    fillImage = parts->fill;
    iconSlot = parts->icon;
  }
  if (iconSlot) iconSlot->sprite = iconForSprite;
}

void AreaTrigger::OnTriggerEnter(Collider& other) {
  if (!enabled() || inArea || !other.gameObject().CompareTag("Player")) return;
  if (showProgressUI && !progressUI && progressSample) MakeProgressUI();
  if (fillImage) fillImage->SetFillAmount(1);
  timer = 1;
  if (showProgressUI && progressUI) progressUI->SetActive(true);
  inArea = true;
  PauseUpdates(false);
  OnEnter.Invoke(other);
}

void AreaTrigger::Update() {
  // Idle until the next accepted entry, which is what sets a stay going: a level
  // of standing dominoes costs nothing here.
  if (!inArea || timer <= 0) return PauseUpdates(true);
  timer -= world().time().deltaTime;
  if (fillImage) fillImage->SetFillAmount(timer);
  if (timer <= 0) {
    SetDefault();
    OnTimerDone.Invoke();
  }
}

void AreaTrigger::OnTriggerExit(Collider& other) {
  if (!enabled() || !other.gameObject().CompareTag("Player")) return;
  SetDefault();
  OnExit.Invoke(other);
}

void AreaTrigger::SetDefault() {
  inArea = false;
  if (showProgressUI && progressUI) progressUI->SetActive(false);
}
