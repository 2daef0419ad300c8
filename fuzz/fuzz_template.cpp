// Templates from fuzzed bytes, with every game type: each one loads or gives
// its located message.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzContent content("Prefabs/Fuzz", data, size);
  std::string error;
  if (!content.assets.Template("Prefabs/Fuzz", &error) && error.empty()) std::abort();
  return 0;
}
