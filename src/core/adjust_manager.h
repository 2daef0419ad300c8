#pragma once

#include "platform/content/reflect.h"
#include "platform/scene/ref.h"

namespace Platform {
class Slider;
}

namespace Quillfen::Core {

// Starts the attribution service with the build's app token.
class AdjustManager : public Platform::Reflect<AdjustManager> {
 public:
  static constexpr const char* kTypeName = "AdjustManager";
  static void Describe(Platform::Fields<AdjustManager>& f);

  void Start() override;
  void InitAdjust(const std::string& adjustAppToken);
};

}  // namespace Quillfen::Core
