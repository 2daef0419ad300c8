#pragma once

#include "domino/domino_controller.h"
#include "domino/domino_slot_controller.h"
#include "platform/scene/world.h"

namespace Quillfen {

// Puts a copy of `sample` into the empty slot on `square` as a landing would: stamped with the
// slot's kind, the slot marked full, the copy settled and registered with its chain.
inline Platform::GameObject& SeatDomino(Platform::World& world, const Platform::GameObject& sample,
                                        Platform::GameObject& square) {
  auto* slot = square.GetComponent<DominoSlotController>();
  Platform::GameObject& domino = world.Instantiate(sample, square.transform().position(),
                                                   slot->dominoRotation, square.parent());
  auto* controller = domino.GetComponent<DominoController>();
  controller->dominoAsset = slot->dominoAsset;
  slot->Seat(domino);
  return domino;
}

}  // namespace Quillfen
