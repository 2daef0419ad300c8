// Touch scripts from fuzzed text: parsed (or refused with file:line), then
// played into the input a frame at a time.
#include <string>

#include "fuzz_support.h"
#include "platform/input/input.h"
#include "platform/input/touch_script.h"

using namespace Platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto script = TouchScript::Parse(text, "fuzz.touches", &error);
  if (!script) {
    if (error.rfind("fuzz.touches:", 0) != 0) std::abort();
    return 0;
  }
  Input input;
  double time = 0;
  for (int frame = 0; frame < 600 && !script->Finished(); ++frame) {
    time += 1.0 / 60.0;
    script->Feed(time, input);
    input.BeginFrame();
  }
  return 0;
}
