#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/save/save_store.h"

namespace Quillfen::Web {

// Keeps the browser's copy of the data folder (IndexedDB) up with the save file: the folder
// lives in memory while the page runs, and after every frame in which the saved progress
// changed it is written through to IndexedDB, in one transaction, between frames, so no
// half-written file is ever copied. A killed tab loses at most the frame in flight.
class PageSaves {
 public:
  explicit PageSaves(const Platform::SaveStore& store) : store_(store), last_(store.All()) {}

  // After each frame's ticks.
  void AfterFrame();
  // Writes through now, whatever changed (the page is being hidden or closed).
  static void Flush();

 private:
  const Platform::SaveStore& store_;
  std::vector<std::pair<std::string, int>> last_;
};

}  // namespace Quillfen::Web
