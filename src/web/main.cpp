#include <emscripten.h>

#include <memory>
#include <string>

#include "web/web_host.h"

using namespace Quillfen;

namespace {

// The page's side lives in dominoes-pre.js: what the address asks for, and the panel shown
// when the game cannot start.
EM_JS(int, PageWantsBot, (), { return Module.dominoesParams.bot ? 1 : 0; });
EM_JS(int, PageSamples, (), { return Module.dominoesParams.samples; });
EM_JS(int, PageFrameRate, (), { return Module.dominoesParams.frameRate; });
EM_JS(void, PageFail, (const char* message), { Module.dominoesFail(UTF8ToString(message)); });
EM_JS(void, PageReady, (Web::WebHost * host), { Module.dominoesReady(host); });

void Frame(void* host) { static_cast<Web::WebHost*>(host)->Frame(); }

}  // namespace

// The page's read-only look at the game (its tests use it): a JSON text that stays valid
// until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* dominoes_state(Web::WebHost* host, int resetTimings) {
  static std::string text;
  text = host->State(resetTimings != 0);
  return text.c_str();
}

int main() {
  Web::WebOptions options;
  options.bot = PageWantsBot() != 0;
  options.samples = PageSamples();
  options.frameRate = PageFrameRate();
  std::string error;
  // The page runs as long as it is open, and so does its game.
  static std::unique_ptr<Web::WebHost> host = Web::WebHost::Open(options, &error);
  if (!host) {
    PageFail(error.c_str());
    return 1;
  }
  PageReady(host.get());
  emscripten_set_main_loop_arg(Frame, host.get(), 0, false);
  return 0;
}
