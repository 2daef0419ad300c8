#pragma once

#include <string>

#include "app/options.h"

namespace Quillfen::App {

// The level designer's window: the level scene laid out as a preview, with a domino in every
// slot, its curves and pads drawn, a free camera, and a reload whenever one of its files
// changes on disk. False with a message when no window can be opened.
bool RunEditor(const std::string& assetsDir, const std::string& scene, const Options& options,
               std::string* error);

}  // namespace Quillfen::App
