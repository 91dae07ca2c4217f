#pragma once
// The files under assets/ that are linked into the binary, read by their path.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
// Files under assets/ linked into the binary, addressed by their relative path
// ("icons/icon_16.png", "fonts/NotoSans-Regular.ttf").
std::optional<std::span<const std::uint8_t>> embeddedFile(std::string_view path);
std::optional<std::string> embeddedText(std::string_view path);
std::vector<std::string> embeddedFileNames();
}  // namespace platform
