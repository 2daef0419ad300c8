/*
 * Asks the page to sync when the save's entries differ from those last seen, or unconditionally on
 * Flush.
 */
#include "web/page_saves.h"

#include <emscripten.h>

namespace Quillfen::Web {

namespace {

EM_JS(void, PageSyncData, (), { Module.dominoesSync(); });

}  // namespace

void PageSaves::AfterFrame() {
  auto now = store_.All();
  if (now == last_) return;
  last_ = std::move(now);
  PageSyncData();
}

void PageSaves::Flush() { PageSyncData(); }

}  // namespace Quillfen::Web
