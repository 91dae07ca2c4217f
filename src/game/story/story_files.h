#pragma once
// The story of a run that ends, as files in the data folder's "history" folder:
// "<run key>.csv" (the samples) and "<run key>.png" (the picture, 1280 × 720), each written
// through the safe writer; only the most recent runs' files are kept.
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/graphics.h"
#include "game/story/story.h"

namespace game {

inline constexpr int kStoryRunsKept = 50;
inline constexpr int kStoryFileWidth = 1280, kStoryFileHeight = 720;

// The 1280 × 720 picture of a story (drawn offscreen, in the game's font: the drawing thread's
// work), and the same as PNG bytes.
base::Result<platform::PixelsRGBA> storyPicture(const Story& story);
base::Result<std::string> storyPNG(const Story& story);

// A run's files made ready: the samples as CSV text and the picture's pixels. Writing them
// (the PNG encoding, the writes, the pruning) touches neither the story nor the font, so it can
// run on a task of its own while the game goes on.
struct StoryFiles {
  std::string csv;
  platform::PixelsRGBA picture;
};
base::Result<StoryFiles> prepareStoryFiles(const Story& story);

// Writes both files of one run into `folder` (made when missing), then removes the files of
// all but the kStoryRunsKept most recent runs there. An empty story writes nothing.
base::Status writeStoryFiles(const std::filesystem::path& folder, std::string_view runKey, const StoryFiles& files);
base::Status writeStoryFiles(const std::filesystem::path& folder, std::string_view runKey, const Story& story);
// Removes the ".csv" and ".png" files (and their ".bak" copies) of all but the `keep` runs
// whose files were written last.
void pruneStoryFiles(const std::filesystem::path& folder, int keep);

}  // namespace game
