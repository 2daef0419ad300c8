#pragma once

#include <string>
#include <vector>

namespace Quillfen::App {

// The feedbacks' sound names the game knows; "" is the short tick any other name plays.
inline constexpr const char* kSoundNames[] = {"pick",    "place", "clack", "pop", "trash",
                                              "upgrade", "win",   "lose",  ""};

// A named feedback sound, made in code, as mono samples at `rate` in [-1, 1] before mixing;
// an unknown name gives the short tick. Every host plays these same sounds.
std::vector<float> SynthesiseSound(const std::string& name, int rate);

}  // namespace Quillfen::App
