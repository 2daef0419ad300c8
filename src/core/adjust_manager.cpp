/*
 * Starts the attribution service when the component starts: Start reads the app token from the
 * world's settings, and InitAdjust puts it in a config with fixed options.
 */
#include "core/adjust_manager.h"

#include "platform/content/fields.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "platform/services/services.h"
#include "platform/tween/tweens.h"
#include "platform/tween/ui_tweens.h"
#include "platform/ui/slider.h"

namespace Quillfen::Core {

using namespace Platform;

// No fields are registered, so content has nothing to set here.
void AdjustManager::Describe(Fields<AdjustManager>&) {}

void AdjustManager::Start() { InitAdjust(world().services().settings.attributionAndroidToken); }

void AdjustManager::InitAdjust(const std::string& adjustAppToken) {
  AttributionConfig config;
  config.appToken = adjustAppToken;
  config.environment = "production";
  config.allowSuppressLogs = true;
  config.logLevel = "Info";
  config.sendInBackground = true;
  // The SDK's object is created before the service is started.
  world().CreateObject(Attribution::CreateSdkObjectName());
  world().services().attribution.Start(config);
}

}  // namespace Quillfen::Core
