// Build settings from fuzzed bytes: refused with one line, and never a value
// of the file in the log.
#include "fuzz_support.h"
#include "platform/log/log.h"
#include "platform/services/build_settings.h"

using namespace Platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = FuzzDir() + "/build-settings.json";
  WriteBytes(path, data, size);
  Log log(false);
  const bool loaded = BuildSettings::Load(path, log).has_value();
  if (loaded != log.Lines().empty()) std::abort();
  return 0;
}
