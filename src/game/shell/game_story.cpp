// The game's side of the pond's story: the run's clock it samples by, the page over the pond,
// the files of a run that ends and the small version on the end-of-run card.
#include <chrono>

#include "base/log.h"
#include "game/files/data_dir.h"
#include "game/shell/game.h"
#include "game/story/story_files.h"

namespace game {

namespace {
constexpr int kCardStoryWidth = 260, kCardStoryHeight = 70;
}  // namespace

void Game::toggleStory() {
  storyShow.toggle();
  base::logf("Story: %s (%d samples, %d families)", storyShow.open() ? "shown" : "closed",
             static_cast<int>(story.samples().size()), static_cast<int>(story.families().size()));
}

void Game::stepStory() {
  const double elapsed = std::chrono::duration<double>(elapsedTime()).count();
  story.step(story.runTime(elapsed), world.pond, autoRescues());
}

void Game::drawStory(platform::Canvas& screen) {
  if (!storyShow.open() || prompt.isOpen()) return;
  const int left = toScreen(std::max(editorRight(), boardRight()));
  const int bottom = world.pond.worldHeight - streamTextRow() - touchBarRow();
  StoryPageView view;
  view.box = storyPageBox(left, worldViewWidth(), 0, bottom);
  view.textSize = worldText();
  view.touch = in.usingTouch();
  view.pointerX = in.x;
  view.pointerY = in.y;
  view.pointerValid = in.x >= view.box.x && in.x < view.box.x + view.box.w && in.y >= view.box.y &&
                      in.y < view.box.y + view.box.h && (!view.touch || in.down[0]);
  storyPage.draw(screen, story, view);
}

void Game::writeStoryOfRun() {
  if (story.empty()) return;
  auto folder = dataPath("history");
  if (!folder) {
    base::logf("Story: %s", folder.error().message);
    return;
  }
  const std::filesystem::path where = *folder / storyFileStem(runKey());
  // The picture is drawn here (the font is the drawing thread's); its encoding and the writes
  // go on beside the game, one run's files after the other.
  auto files = prepareStoryFiles(story);
  if (!files) {
    base::logf("Story: writing %s: %s", where.string(), files.error().message);
    return;
  }
  fileWrites_.post([folder = *folder, key = runKey(), where, files = std::move(*files)] {
    if (base::Status st = writeStoryFiles(folder, key, files); !st) {
      base::logf("Story: writing %s: %s", where.string(), st.message());
      return;
    }
    base::logf("Story: wrote %s.csv and .png", where.string());
  });
}

void Game::endStory(Card& summary) {
  if (!story.empty()) {
    auto thumb = std::make_shared<StoryThumb>(std::move(story));
    summary.art = [thumb](platform::Canvas& screen, int x, int y, int w, int h, double alpha) {
      thumb->draw(screen, x, y, w, h, alpha);
    };
    summary.artWidth = kCardStoryWidth;
    summary.artHeight = kCardStoryHeight;
  }
  story.clear();
}

}  // namespace game
