// Data assets (domino kinds; materials are refused as the wrong type) from
// fuzzed bytes, with every game type.
#include "domino/domino_asset.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzContent content("Dominoes/Fuzz", data, size);
  std::string error;
  if (!content.assets.Asset<DominoAsset>("Dominoes/Fuzz", &error) && error.empty()) std::abort();
  return 0;
}
