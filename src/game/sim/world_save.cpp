/*
 * Moves a pond's creatures, islands and story between a live World and a JSON save. Writing goes
 * through takeSave and then toJson; reading goes through readSaveFile, readSave and saveFromJson,
 * and placeSave then puts the result into a world. The reading half touches no world and returns
 * at its first error, so a caller gets a complete SaveData or none. takeSave leaves the story
 * empty, so the caller has to fill it in before encoding if it is to be written.
 */
#include "game/sim/world_save.h"

#include <algorithm>
#include <fmt/format.h>

#include "base/file_read.h"
#include "game/creatures/breeding.h"
#include "game/files/data_dir.h"

namespace game {

SaveData takeSave(const World& world, std::string runKey, std::string timestamp) {
  SaveData save;
  const Pond& pond = world.pond;
  for (int i = 0; i < pond.numRozirozu; ++i) {
    const SwimletPtr& s = pond.rozirozu[static_cast<std::size_t>(i)];
    if (s && s->isAlive) save.rozirozu.push_back(s);
  }
  // Taken from the list and not from the pond, whose count also covers the dead and empty slots
  // skipped above.
  save.numRozirozu = static_cast<int>(save.rozirozu.size());
  save.worldWidth = pond.worldWidth;
  save.worldHeight = pond.worldHeight;
  save.timestamp = std::move(timestamp);
  for (const IslandPtr& is : world.islands.islands())
    if (is->standing()) save.islands.push_back(*is);
  save.run = std::move(runKey);
  return save;
}

base::OrderedJson toJson(const SaveData& save) {
  base::OrderedJson j;
  base::OrderedJson list = base::OrderedJson::array();
  // The JSON value has no reserve of its own, so the room is made in the array inside it.
  list.get_ref<base::OrderedJson::array_t&>().reserve(save.rozirozu.size());
  for (const SwimletPtr& s : save.rozirozu) list.push_back(toJson(*s));
  j["rozirozu"] = std::move(list);
  j["num_rozirozu"] = save.numRozirozu;
  j["world_width"] = save.worldWidth;
  j["world_height"] = save.worldHeight;
  j["timestamp"] = save.timestamp;
  if (!save.islands.empty()) {
    base::OrderedJson islands = base::OrderedJson::array();
    for (const Island& is : save.islands) islands.push_back(toJson(is));
    j["islands"] = std::move(islands);
  }
  if (!save.run.empty()) j["run"] = save.run;
  if (!save.story.empty()) j["story"] = toJson(save.story);
  return j;
}

namespace {

bool hasControlBytes(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
    // byte below 0x20.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

}  // namespace

base::Result<SaveData> saveFromJson(const base::Json& j) {
  SaveData save;
  base::ObjectReader r(j, "save");
  r.require("world_width").require("world_height");
  // The size is read without bounds first, so that the refusal can name both sides.
  r.intField("world_width", save.worldWidth).intField("world_height", save.worldHeight);
  // Tells a file that gives a count of 0 from one that gives none; a given count is kept even when
  // it differs from the list's length.
  bool counted = false;
  if (r.has("num_rozirozu")) {
    r.intField("num_rozirozu", save.numRozirozu, 0);
    counted = true;
  }
  r.stringField("timestamp", save.timestamp, kMaxTimestampBytes);
  r.stringField("run", save.run, kMaxRunKeyBytes);
  if (!r.ok()) return r.status().error();
  if (save.worldWidth < kMinSavedWidth || save.worldWidth > kMaxSavedSide || save.worldHeight < kMinSavedHeight ||
      save.worldHeight > kMaxSavedSide)
    return base::makeError(fmt::format("save: the world must be {} x {} to {} x {} pixels, found {} x {}",
                                       kMinSavedWidth, kMinSavedHeight, kMaxSavedSide, kMaxSavedSide,
                                       save.worldWidth, save.worldHeight));
  if (hasControlBytes(save.run)) return base::makeError("save: \"run\" holds control characters");

  if (const base::Json* list = r.child("rozirozu")) {
    if (!list->is_array()) return base::makeError("save: \"rozirozu\": expected a list");
    save.rozirozu.reserve(std::min<std::size_t>(list->size(), kSwimletSlots));
    // One scratch creature takes every entry past the slots in turn, so a long list is checked
    // without an allocation for each.
    Swimlet beyond;
    for (std::size_t i = 0; i < list->size(); ++i) {
      // Every creature is checked; those beyond the slots are not kept.
      const bool kept = i < static_cast<std::size_t>(kSwimletSlots);
      auto s = kept ? newSwimlet() : nullptr;
      if (base::Status st = fromJson(kept ? *s : beyond, (*list)[i]); !st.ok())
        return base::makeError(fmt::format("save: rozirozu[{}]: {}", i, st.message()));
      if (kept) save.rozirozu.push_back(std::move(s));
      else if (save.beyondSlots < INT32_MAX - kSwimletSlots) ++save.beyondSlots;
    }
  }
  // The list holds at most 150 and beyondSlots stops at INT32_MAX - 150, so the sum fits an int.
  // With 153 creatures listed it gives 150 + 3.
  if (!counted) save.numRozirozu = static_cast<int>(save.rozirozu.size()) + save.beyondSlots;
  if (const base::Json* islands = r.child("islands")) {
    // Islands are checked against the save's own size, not the world's, so the size limits have to
    // be tested before this.
    auto read = islandsFromJson(*islands, save.worldWidth, save.worldHeight);
    if (!read) return base::makeError("save: " + read.error().message);
    save.islands = std::move(*read);
  }
  if (const base::Json* story = r.child("story")) {
    auto read = storyFromJson(*story);
    if (!read) return base::makeError("save: " + read.error().message);
    save.story = std::move(*read);
  }
  return save;
}

base::Result<SaveData> readSave(std::string_view text) {
  auto j = base::parseJson(text);
  if (!j) return base::makeError("save: " + j.error().message);
  return saveFromJson(*j);
}

PlacedSave placeSave(World& world, SaveData save, const std::function<void(int slot, const Swimlet& s)>& onPlaced) {
  PlacedSave placed;
  Pond& pond = world.pond;
  const int W = pond.worldWidth, H = pond.worldHeight;
  const bool moved = save.worldWidth != W || save.worldHeight != H;
  ResizeShift shift;
  if (moved) {
    shift = resizeShift(save.worldWidth, save.worldHeight, W, H);
    pond.worldMap.reset(W, H);
    pond.plantChanges.clear();
  }
  placed.shift = {shift.dx, shift.dy};

  // The loop below takes numRozirozu as the next free slot, so the clearing has to come first.
  clearSlots(pond);
  for (SwimletPtr& s : save.rozirozu) {
    // A SaveData need not come from saveFromJson, so the slot limit is tested again here.
    if (pond.numRozirozu >= kSwimletSlots) break;
    if (moved) {
      shiftAnchor(*s, shift, W, H);
      s->positionCells();
    }
    s->hasPrev = false;
    placed.highestLineage = std::max(placed.highestLineage, s->lineage);
    const int slot = pond.numRozirozu++;
    // The lineage is read before this move and the callback reads the creature back from its slot,
    // because s is null afterwards.
    pond.rozirozu[static_cast<std::size_t>(slot)] = std::move(s);
    ++placed.loaded;
    if (onPlaced) onPlaced(slot, *pond.rozirozu[static_cast<std::size_t>(slot)]);
  }

  // The islands shift by the same amount as the creatures. If the field refuses them, the world is
  // left with no islands, neither the saved ones nor its old ones.
  for (Island& is : save.islands) {
    is.X += shift.dx;
    is.Y += shift.dy;
  }
  // At most 64 islands were read, so the field takes them; those that ended up wholly outside
  // the world are left out, as in a resize.
  if (base::Status st = world.islands.loadIslands(pond, std::move(save.islands)); !st.ok()) world.islands.clearIslands(pond);
  world.predators.forgetCreatureTargets();
  return placed;
}

base::Result<SaveData> readSaveFile(const std::filesystem::path& path) {
  auto text = base::readDataFile(path);
  if (!text) return text.error();
  // The result is nested: an error outside means the read failed, an empty value inside means
  // there was no file.
  if (!*text) return base::makeError(fmt::format("open {}: no such file or directory", path.string()));
  return readSave(**text);
}

}  // namespace game
