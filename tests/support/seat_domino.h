#pragma once

#include "domino/seat_domino.h"

namespace Quillfen::TestSupport {

using Quillfen::SeatDomino;

}  // namespace Quillfen::TestSupport
