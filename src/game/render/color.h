#pragma once
// Colours the game computes rather than stores: the creatures' body hues and the designer's
// palette.
#include "platform/graphics.h"

namespace game {

// An 8-bit colour from hue (degrees, 0..360), saturation and value (0..1); alpha 255. A NaN
// component gives 0.
platform::Color hsvColor(double h, double s, double v);

}  // namespace game
