#include "game/ui/settings.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "base/json.h"
#include "base/log.h"
#include "game/files/data_dir.h"
#include "game/ui/text.h"

namespace game {

Settings settingsFromText(std::string_view text, const std::string& where) {
  Settings s;
  auto json = base::parseOrderedJson(text);
  if (!json) {
    base::logf("Settings: %s: %s (using defaults)", where, json.error().message);
    return s;
  }
  // Fields are read in file order so that a fault keeps what came before it.
  if (!json->is_object()) {
    base::logf("Settings: %s: expected an object (using defaults)", where);
    return s;
  }
  for (const auto& [key, value] : json->items()) {
    if (value.is_null()) continue;
    if (key == "text_size") {
      if (!value.is_number_integer()) {
        base::logf("Settings: %s: \"text_size\": expected an integer (using defaults)", where);
        break;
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
        base::logf("Settings: %s: \"seen_how_to\": expected a boolean (using defaults)", where);
        break;
      }
      s.seenHowTo = value.get<bool>();
    }
  }
  return s;
}

Settings loadSettingsFrom(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::stringstream buf;
  buf << in.rdbuf();
  return settingsFromText(buf.str(), path.string());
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
