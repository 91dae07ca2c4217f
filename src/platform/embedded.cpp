/*
 * Finds files linked into the binary by scanning the build's table from its start, and hands them
 * out as views or copied text.
 */
#include "platform/embedded.h"

#include "platform/embedded_table.h"

namespace platform {

std::optional<std::span<const std::uint8_t>> embeddedFile(std::string_view path) {
  for (std::size_t i = 0; i < detail::kEmbeddedCount; ++i) {
    const auto& e = detail::kEmbeddedEntries[i];
    // Only an exact, case-sensitive match counts; the span borrows the linked bytes without
    // copying.
    if (path == e.path) return std::span<const std::uint8_t>(e.begin, static_cast<std::size_t>(e.end - e.begin));
  }
  return std::nullopt;
}

std::optional<std::string> embeddedText(std::string_view path) {
  auto bytes = embeddedFile(path);
  if (!bytes) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

std::vector<std::string> embeddedFileNames() {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < detail::kEmbeddedCount; ++i) names.emplace_back(detail::kEmbeddedEntries[i].path);
  return names;
}

}  // namespace platform
