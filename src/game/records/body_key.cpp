/*
 * Writes each cell's slot, type, maximum size and colour into one string, where sizes that round
 * to the same two decimals compare equal.
 */
#include "game/records/body_key.h"

#include <fmt/format.h>

namespace game {

std::string bodyKey(const Swimlet& s) {
  std::string key;
  const auto slots = s.slots();
  const auto cells = s.cells();
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const Cell& c = cells[k];
    fmt::format_to(std::back_inserter(key), "{}:{}:{:.2f}:{:02x}{:02x}{:02x};", slots[k], c.cellType, c.maxSize,
                   c.cellColor.r, c.cellColor.g, c.cellColor.b);
  }
  return key;
}

}  // namespace game
