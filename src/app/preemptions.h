#pragma once

#include <sys/resource.h>

namespace Quillfen::App {

// Involuntary context switches of the calling thread so far. A tick during which the count
// grows was switched out by the scheduler: on a loaded machine it lasts a time slice (4 ms and
// more) longer than the game made it, whatever the game did in it.
inline long Preemptions() {
#ifdef RUSAGE_THREAD
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nivcsw;
#else
  return 0;
#endif
}

}  // namespace Quillfen::App
