/*
 * Defines the shared session pointer, which is null until an implementation sets it.
 */
#include "core/level_session.h"

namespace Quillfen::Core {

LevelSession* LevelSession::instance = nullptr;

}  // namespace Quillfen::Core
