#include "game/ui/settings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/json.h"
#include "base/log.h"
#include "game/files/data_dir.h"

namespace game {

Settings loadSettingsFrom(const std::filesystem::path& path) {
  Settings s;
  std::ifstream in(path, std::ios::binary);
  if (!in) return s;
  std::stringstream buf;
  buf << in.rdbuf();
  auto json = base::parseOrderedJson(buf.str());
  if (!json) {
    base::logf("Settings: %s: %s (using defaults)", path.string(), json.error().message);
    return s;
  }
  // Fields are read in file order so that a fault keeps what came before it.
  if (!json->is_object()) {
    base::logf("Settings: %s: expected an object (using defaults)", path.string());
    return s;
  }
  for (const auto& [key, value] : json->items()) {
    if (value.is_null()) continue;
    if (key == "text_size") {
      const bool fits = value.is_number_integer() &&
                        (value.is_number_unsigned() ? value.get<std::uint64_t>() <= 1000000u
                                                    : std::llabs(value.get<std::int64_t>()) <= 1000000);
      if (!fits) {
        base::logf("Settings: %s: \"text_size\": expected a small integer (using defaults)", path.string());
        break;
      }
      s.textSize = static_cast<int>(value.get<std::int64_t>());
    } else if (key == "seen_how_to") {
      if (!value.is_boolean()) {
        base::logf("Settings: %s: \"seen_how_to\": expected a boolean (using defaults)", path.string());
        break;
      }
      s.seenHowTo = value.get<bool>();
    }
  }
  return s;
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
  base::OrderedJson out = base::OrderedJson::object();
  const auto size = textSize ? textSize : current.textSize;
  const auto seen = seenHowTo ? seenHowTo : current.seenHowTo;
  if (size) out["text_size"] = *size;
  if (seen) out["seen_how_to"] = *seen;
  return writeJSONFile(path, out);
}

base::Status saveSettings(std::optional<int> textSize, std::optional<bool> seenHowTo) {
  auto path = dataPath("settings.json");
  if (!path) return path.error();
  return saveSettingsTo(*path, textSize, seenHowTo);
}

}  // namespace game
