#pragma once

#include <utility>

#include "platform/math/vec.h"

namespace Platform {

template <class E>
struct EnumNames;

// Where content sits in its box: a label's text, the children of a layout group.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

template <>
struct EnumNames<TextAnchor> {
  static constexpr std::pair<TextAnchor, const char*> kNames[] = {
      {TextAnchor::UpperLeft, "UpperLeft"},       {TextAnchor::UpperCenter, "UpperCenter"},
      {TextAnchor::UpperRight, "UpperRight"},     {TextAnchor::MiddleLeft, "MiddleLeft"},
      {TextAnchor::MiddleCenter, "MiddleCenter"}, {TextAnchor::MiddleRight, "MiddleRight"},
      {TextAnchor::LowerLeft, "LowerLeft"},       {TextAnchor::LowerCenter, "LowerCenter"},
      {TextAnchor::LowerRight, "LowerRight"},
  };
};

// The anchor as fractions of the box: x from 0 (left) to 1 (right), y from 0 (bottom) to 1 (top).
constexpr Vec2 AnchorFraction(TextAnchor anchor) {
  const int index = static_cast<int>(anchor);
  return {static_cast<float>(index % 3) * 0.5f, 1.0f - static_cast<float>(index / 3) * 0.5f};
}

}  // namespace Platform
