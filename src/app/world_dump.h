#pragma once

#include <string>

#include "platform/scene/world.h"

namespace Quillfen::App {

// Writes the world as JSON (--dump); false with a message when the file cannot be written.
bool WriteWorldDump(Platform::World& world, const std::string& path, std::string* error);

}  // namespace Quillfen::App
