#include "game/ui/settings.h"

#include <algorithm>
#include <cstdint>

#include "base/file_read.h"
#include "base/json.h"
#include "base/log.h"
#include "game/files/data_dir.h"
#include "game/ui/text.h"

namespace game {
namespace {

// Two keys take a few dozen bytes; anything near this is not a settings file.
constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

}  // namespace


Settings settingsFromText(std::string_view text, const std::string& where) {
  Settings s;
  auto json = base::parseOrderedJson(text);
  if (!json) {
    base::logf("Settings: %s: %s (using defaults)", where, json.error().message);
    return s;
  }
  if (!json->is_object()) {
    base::logf("Settings: %s: expected an object (using defaults)", where);
    return s;
  }
  // Each key is read on its own: a value of the wrong type falls back to its default and
  // leaves the other keys as the file has them.
  for (const auto& [key, value] : json->items()) {
    if (value.is_null()) continue;
    if (key == "text_size") {
      if (!value.is_number_integer()) {
        base::logf("Settings: %s: \"text_size\": expected an integer (using the default)", where);
        s.textSize.reset();
        continue;
      }
      // Any integer is brought into the table, however far outside it lies (non-negative
      // numbers come as unsigned and may lie beyond the signed range).
      constexpr auto kLast = static_cast<std::int64_t>(kTextSizes.size()) - 1;
      const std::int64_t v = value.is_number_unsigned()
                                 ? static_cast<std::int64_t>(std::min<std::uint64_t>(value.get<std::uint64_t>(), kLast))
                                 : value.get<std::int64_t>();
      s.textSize = static_cast<int>(std::clamp<std::int64_t>(v, 0, kLast));
    } else if (key == "seen_how_to") {
      if (!value.is_boolean()) {
        base::logf("Settings: %s: \"seen_how_to\": expected a boolean (using the default)", where);
        s.seenHowTo.reset();
        continue;
      }
      s.seenHowTo = value.get<bool>();
    }
  }
  return s;
}

Settings loadSettingsFrom(const std::filesystem::path& path) {
  // A FIFO, a device or a folder at the path is refused without waiting, as is a file far
  // larger than settings ever are.
  auto text = base::readDataFile(path, kMaxSettingsBytes);
  if (!text) {
    base::logf("Settings: %s (using defaults)", text.error().message);
    return {};
  }
  if (!*text) return {};
  return settingsFromText(**text, path.string());
}

base::OrderedJson toJson(const Settings& s) {
  base::OrderedJson out = base::OrderedJson::object();
  if (s.textSize) out["text_size"] = *s.textSize;
  if (s.seenHowTo) out["seen_how_to"] = *s.seenHowTo;
  return out;
}

Settings loadSettings() {
  auto path = dataPath("settings.json");
  if (!path) return {};
  return loadSettingsFrom(*path);
}

base::Status saveSettingsTo(const std::filesystem::path& path, std::optional<int> textSize,
                            std::optional<bool> seenHowTo) {
  const Settings current = loadSettingsFrom(path);
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return base::makeError("mkdir " + path.parent_path().string() + ": " + ec.message());
  const Settings next{textSize ? textSize : current.textSize, seenHowTo ? seenHowTo : current.seenHowTo};
  return writeJSONFile(path, toJson(next));
}

base::Status saveSettings(std::optional<int> textSize, std::optional<bool> seenHowTo) {
  auto path = dataPath("settings.json");
  if (!path) return path.error();
  return saveSettingsTo(*path, textSize, seenHowTo);
}

}  // namespace game
