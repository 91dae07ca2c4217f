#pragma once
// The picture of the pond's story (a Muller plot): a stacked band per family over the run's
// time, families in the order they were founded from the bottom up, each in its founder's body
// colour and as high as its living count; the run time along the bottom; the pond dying out and
// nature's rescues marked under the time axis; a family's name written inside its band where
// the band is wide and high enough. The same drawing serves the page over the pond, the file
// written when a run ends, and (bands only) the small version on the end-of-run card.
#include <optional>
#include <string>
#include <vector>

#include "game/story/story.h"
#include "game/ui/cached_picture.h"
#include "platform/graphics.h"

namespace game {

inline constexpr platform::Color kStoryBackground{16, 18, 36, 236};
inline constexpr platform::Color kStoryExtinctionColor{235, 70, 70, 255};
inline constexpr platform::Color kStoryRescueColor{90, 220, 120, 255};

// Where a drawn picture put things (picture coordinates), for the pointer and for tests.
struct StoryGeometry {
  platform::Rect plot;            // the bands' area; the bands stand on its bottom edge
  double perLiving = 0;           // pixels of band height per living creature
  double t0 = 0, t1 = 0;          // the run times at the plot's left and right edges
  std::vector<int> columnSample;  // per plot column, the sample drawn there (-1: none)
  // The names written, with the box each was written in.
  struct Label {
    int family = 0;
    platform::Rect box;
  };
  std::vector<Label> labels;
};

// The whole picture on a w × h canvas (background, title, bands, axis, legend), texts at
// textSize pixels; `closeHint` is written at the bottom right when not empty. Gives where it
// put things.
StoryGeometry drawStoryPicture(platform::Canvas& canvas, const Story& story, int w, int h, double textSize,
                               const std::string& closeHint = {});
// The line beside the title: "N families over <run time>, up to generation G", G the highest
// any sample reached.
std::string storyHeadline(const Story& story);
// The bands alone, filling the rectangle.
StoryGeometry drawStoryBands(platform::Canvas& canvas, const Story& story, platform::Rect plot);

// The family under (x, y) of a drawn picture, and what the pointer shows of it.
struct StoryPick {
  int family = 0;
  int sample = 0;
  double living = 0;
};
std::optional<StoryPick> pickStory(const Story& story, const StoryGeometry& geo, int x, int y);
// The lines the pointer shows: the family's name, its founder, the living count then, its peak.
std::vector<std::string> storyPickLines(const Story& story, const StoryPick& pick);

// The page over the pond: the picture kept and rebuilt only when a sample (or mark) is added,
// the size or the text size changes; the pointer's family shown beside it.
struct StoryPageView {
  platform::Rect box;        // the page, screen pixels
  double textSize = 14;
  bool touch = false;
  int pointerX = -1, pointerY = -1;
  bool pointerValid = false;  // the pointer (or a finger) is over the page
};
class StoryPage {
 public:
  void draw(platform::Canvas& screen, const Story& story, const StoryPageView& view);
  int builds() const { return picture_.builds(); }
  const StoryGeometry& geometry() const { return geo_; }

 private:
  CachedPicture picture_;
  StoryGeometry geo_;
};

// The page's box over the visible pond: left..right, top..bottom with margins.
platform::Rect storyPageBox(int left, int right, int top, int bottom);

// The small version on a card: the bands of a story kept as one image, made on first draw.
class StoryThumb {
 public:
  explicit StoryThumb(Story story) : story_(std::move(story)) {}
  void draw(platform::Canvas& screen, int x, int y, int w, int h, double alpha);

 private:
  Story story_;
  std::optional<platform::Image> image_;
  int w_ = 0, h_ = 0;
};

}  // namespace game
