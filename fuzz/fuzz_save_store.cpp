// A save store opened on fuzzed file bytes through its public interface: it is
// read as --print-save reads it (changing nothing), then opened (moving a damaged
// file aside) and read and written like any store.
#include "fuzz_support.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/save/sqlite_save_store.h"

using namespace Platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  const std::string dir = FuzzDir() + "/save";
  fs::remove_all(dir);
  WriteBytes(dir + "/save.db", data, size);
  std::vector<std::pair<std::string, int>> read;
  std::string error;
  if (!SqliteSaveStore::Read(dir + "/save.db", &read, &error) && error.empty()) std::abort();
  if (!fs::exists(dir + "/save.db")) std::abort();
  Log log(false);
  auto store = SqliteSaveStore::Open(dir + "/save.db", log);
  for (const auto& [key, value] : store->All())
    if (!store->HasKey(key) || store->GetInt(key) != value) std::abort();
  store->SetInt("level", SaturatingAdd(store->GetInt("level"), 1));
  if (!store->HasKey("level")) std::abort();
  return 0;
}
