#pragma once
// The table the build generates from assets/: one entry per embedded file (see cmake/EmbedAssets.cmake).
#include <cstddef>

namespace platform::detail {
// One embedded asset: its path relative to assets/ and its bytes [begin, end).
struct EmbeddedEntry {
  const char* path;
  const unsigned char* begin;
  const unsigned char* end;
};
extern const EmbeddedEntry kEmbeddedEntries[];
extern const std::size_t kEmbeddedCount;
}  // namespace platform::detail
