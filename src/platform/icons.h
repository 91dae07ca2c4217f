#pragma once
// The window icons from the embedded icon set.
#include <vector>

#include "platform/graphics.h"

namespace platform {

// Decodes "icons/icon_%d.png" for 16, 32, 48, 64, 128 and 256 pixels, in that order; a file
// that is missing or does not decode is skipped without a message.
std::vector<PixelsRGBA> loadWindowIcons();

}  // namespace platform
