#pragma once
// The story of a run that ends, as files in the data folder's "history" folder:
// "<run key>.csv" (the samples) and "<run key>.png" (the picture, 1280 × 720), each written
// through the safe writer; only the most recent runs' files are kept.
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"
#include "game/story/story.h"

namespace game {

inline constexpr int kStoryRunsKept = 50;
inline constexpr int kStoryFileWidth = 1280, kStoryFileHeight = 720;

// The 1280 × 720 picture of a story as PNG bytes (drawn offscreen).
base::Result<std::string> storyPNG(const Story& story);

// Writes both files of one run into `folder` (made when missing), then removes the files of
// all but the kStoryRunsKept most recent runs there. An empty story writes nothing.
base::Status writeStoryFiles(const std::filesystem::path& folder, std::string_view runKey, const Story& story);
// Removes the ".csv" and ".png" files (and their ".bak" copies) of all but the `keep` runs
// whose files were written last.
void pruneStoryFiles(const std::filesystem::path& folder, int keep);

}  // namespace game
