/*
 * Renders a story offscreen, pairs the pixels with its CSV text, and writes both under one stem
 * made from the run key. Preparing reads the story; writing takes only the finished StoryFiles.
 * The first step that fails ends the work and its error is passed up, except in pruning, where a
 * file that cannot be removed is logged and left.
 */
#include "game/story/story_files.h"

#include <algorithm>
#include <fmt/format.h>
#include <map>
#include <system_error>

#include "base/log.h"
#include "game/files/data_dir.h"
#include "game/story/story_draw.h"
#include "game/ui/text.h"

namespace game {

namespace fs = std::filesystem;

base::Result<platform::PixelsRGBA> storyPicture(const Story& story) {
  auto g = platform::Graphics::createOffscreen();
  if (!g) return g.error();
  auto img = (*g)->newImage(kStoryFileWidth, kStoryFileHeight);
  if (!img) return img.error();
  {
    // The inner block ends the lives of the canvas and of `straight` before the pixels are read
    // back.
    platform::Canvas c(**g, *img);
    // The same colour as the picture's background but opaque, because that background is itself
    // slightly transparent.
    c.clear(platform::Color{16, 18, 36, 255});
    StraightText straight;
    drawStoryPicture(c, story, kStoryFileWidth, kStoryFileHeight, textSizePixels(3));
  }
  auto rgba = (*g)->readPixels(*img);
  if (!rgba) return rgba.error();
  platform::PixelsRGBA px{kStoryFileWidth, kStoryFileHeight, std::move(*rgba)};
  // Alpha is every fourth byte, from index 3 on. Setting it to 255 makes the saved picture fully
  // opaque.
  for (std::size_t i = 3; i < px.rgba.size(); i += 4) px.rgba[i] = 255;
  return px;
}

base::Result<std::string> storyPNG(const Story& story) {
  auto px = storyPicture(story);
  if (!px) return px.error();
  return platform::encodePNG(*px);
}

base::Result<StoryFiles> prepareStoryFiles(const Story& story) {
  auto px = storyPicture(story);
  if (!px) return px.error();
  return StoryFiles{storyCsv(story), std::move(*px)};
}

// The CSV goes first, so it remains when encoding or writing the picture fails. Pruning comes last
// and runs only after both files are written.
base::Status writeStoryFiles(const fs::path& folder, std::string_view runKey, const StoryFiles& files) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return base::makeError(fmt::format("mkdir {}: {}", folder.string(), ec.message()));
  const std::string stem = storyFileStem(runKey);
  if (base::Status st = writeFileAtomically(folder / (stem + ".csv"), files.csv); !st) return st;
  auto png = platform::encodePNG(files.picture);
  if (!png) return png.error();
  if (base::Status st = writeFileAtomically(folder / (stem + ".png"), *png); !st) return st;
  pruneStoryFiles(folder, kStoryRunsKept);
  return {};
}

base::Status writeStoryFiles(const fs::path& folder, std::string_view runKey, const Story& story) {
  // Returns before the folder is made, and reports success.
  if (story.empty()) return {};
  auto files = prepareStoryFiles(story);
  if (!files) return files.error();
  return writeStoryFiles(folder, runKey, *files);
}

void pruneStoryFiles(const fs::path& folder, int keep) {
  // A run's files, by the stem before the first dot, with the time the newest was written.
  std::map<std::string, fs::file_time_type> newest;
  std::map<std::string, std::vector<fs::path>> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    const std::string name = p.filename().string();
    // Splitting at the first dot groups a file with its backup: "a.png" and "a.png.bak" both have
    // the stem "a". A name such as "a.b.csv" leaves ".b.csv" and is ignored.
    const auto dot = name.find('.');
    if (dot == std::string::npos || dot == 0) continue;
    const std::string rest = name.substr(dot);
    if (rest != ".csv" && rest != ".png" && rest != ".csv.bak" && rest != ".png.bak") continue;
    // A separate error code, so that one unreadable file is skipped without ending the scan.
    std::error_code fe;
    if (!it->is_regular_file(fe) || fe) continue;
    const auto t = it->last_write_time(fe);
    if (fe) continue;
    const std::string stem = name.substr(0, dot);
    auto [slot, fresh] = newest.emplace(stem, t);
    if (!fresh) slot->second = std::max(slot->second, t);
    files[stem].push_back(p);
  }
  // Counts runs, not files, so a run with four files takes one place.
  if (static_cast<int>(newest.size()) <= keep) return;
  std::vector<std::pair<fs::file_time_type, std::string>> order;
  for (const auto& [stem, t] : newest) order.emplace_back(t, stem);
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  // The order is newest first, so everything from index `keep` on is older. A negative `keep` acts
  // as 0 and removes all runs found.
  for (std::size_t i = static_cast<std::size_t>(std::max(0, keep)); i < order.size(); ++i) {
    for (const fs::path& p : files[order[i].second]) {
      std::error_code re;
      fs::remove(p, re);
      if (re) base::logf("Story: removing %s: %s", p.string(), re.message());
    }
  }
}

}  // namespace game
