#pragma once
// The settings file "settings.json": the text size and whether the how-to page was shown.
#include <filesystem>
#include <optional>

#include "base/result.h"

namespace game {

struct Settings {
  std::optional<int> textSize;   // "text_size"
  std::optional<bool> seenHowTo;  // "seen_how_to"
};

// Reads the file; a missing file gives no values, a malformed one is logged and gives what
// was read before the fault.
Settings loadSettings();
Settings loadSettingsFrom(const std::filesystem::path& path);
// Stores the given values and keeps the other one as the file has it.
base::Status saveSettings(std::optional<int> textSize, std::optional<bool> seenHowTo);
base::Status saveSettingsTo(const std::filesystem::path& path, std::optional<int> textSize,
                            std::optional<bool> seenHowTo);

}  // namespace game
