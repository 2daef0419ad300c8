/*
 * Runs the start scene: Awake starts the bar, the social service and the timed scene change, and
 * Start then sets up ads and analytics. The scene change waits for its timer alone, not for a
 * service to answer.
 */
#include "core/start_controller.h"

#include "platform/content/fields.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "platform/services/services.h"
#include "platform/tween/tweens.h"
#include "platform/tween/ui_tweens.h"
#include "platform/ui/slider.h"

namespace Quillfen::Core {

using namespace Platform;

void StartController::Describe(Fields<StartController>& f) {
  f.field("slider", &StartController::slider);
}

void StartController::Awake() {
  slider->minValue = 0;
  slider->maxValue = 1;
  slider->SetValue(0);
  SliderValue(*world().Get<Tweens>(), *slider, 1.0f, 1.0f);

  Social& social = world().services().social;
  if (social.IsInitialized()) {
    social.ActivateApp();
  } else {
    // The callbacks hold a Ref and test it, because the social service may answer after this
    // controller has gone with its scene.
    Ref<StartController> self(this);
    social.Initialize(
        [self] {
          if (self) self->InitCallback();
        },
        [self](bool shown) {
          if (self) self->OnHideGame(shown);
        });
  }
  StartCoroutine(LoadMain());
}

void StartController::Start() {
  Services& services = world().services();
  services.ads.SetSdkKey(services.settings.adsSdkKey);
  services.ads.SetUserId(services.deviceId);
  services.ads.SetVerboseLogging(true);
  services.ads.Initialize({});
  services.analytics.Initialize();
}

Routine StartController::LoadMain() {
  // One second, the same time the bar takes to fill.
  co_await Seconds{1.0f};
  world().LoadScene(kMainScene, LoadSceneMode::Single);
}

void StartController::InitCallback() {
  Social& social = world().services().social;
  if (social.IsInitialized()) {
    social.ActivateApp();
  } else {
    world().log().Info("Failed to Initialize the Social SDK");
  }
}

void StartController::OnHideGame(bool isGameShown) {
  // A hidden game stands still: false gives a time scale of 0, true gives 1.
  world().time().timeScale = isGameShown ? 1 : 0;
}

}  // namespace Quillfen::Core
