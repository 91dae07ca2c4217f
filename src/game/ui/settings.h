#pragma once
// The settings file "settings.json": the text size and whether the how-to page was shown.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace game {

struct Settings {
  std::optional<int> textSize;   // "text_size": an index of the text size table, 0 to 5
  std::optional<bool> seenHowTo;  // "seen_how_to"

  friend bool operator==(const Settings&, const Settings&) = default;
};

// Reads the file; a missing file gives no values; one that cannot be read (not a regular file,
// too large) or is malformed is logged and gives defaults; a key of the wrong type is logged
// and left at its default, the other keys kept.
Settings loadSettings();
Settings loadSettingsFrom(const std::filesystem::path& path);
// The same from the file's text; `where` names the file in the log line. An integer text size
// of any magnitude is clamped into 0..5; a text size that is not an integer, or a seen_how_to
// that is not a boolean, is logged and left at its default, and the read goes on.
Settings settingsFromText(std::string_view text, const std::string& where);
// The file's JSON form: each present value, absent ones left out.
base::OrderedJson toJson(const Settings& s);
// Stores the given values and keeps the other one as the file has it.
base::Status saveSettings(std::optional<int> textSize, std::optional<bool> seenHowTo);
base::Status saveSettingsTo(const std::filesystem::path& path, std::optional<int> textSize,
                            std::optional<bool> seenHowTo);

}  // namespace game
