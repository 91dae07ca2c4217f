/*
 * Builds the icon list by decoding embedded PNGs, smallest first; an entry's index does not give
 * its size, since failures leave no gap.
 */
#include "platform/icons.h"

#include <string>

#include "platform/embedded.h"

namespace platform {

std::vector<PixelsRGBA> loadWindowIcons() {
  std::vector<PixelsRGBA> icons;
  for (int size : {16, 32, 48, 64, 128, 256}) {
    auto bytes = embeddedFile("icons/icon_" + std::to_string(size) + ".png");
    if (!bytes) continue;
    auto px = decodePNG(*bytes);
    if (px.ok()) icons.push_back(std::move(*px));
  }
  return icons;
}

}  // namespace platform
