// The story reader (the "story" object of the world save) on any text. Properties:
// - the same text gives the same answer twice, and refusals say where ("story");
// - what is read stays within the limits (samples, families, counts, marks, times in order,
//   every count naming a family);
// - what is read writes back and reads again the same, and draws and writes its CSV;
// - sampling more into it keeps it within the limits.
#include <cmath>

#include "base/json.h"
#include "fuzz_check.h"
#include "game/story/story.h"
#include "game/story/story_draw.h"
#include "platform/graphics.h"

namespace {

using fuzz::check;

void checkLimits(const game::Story& s) {
  check(s.samples().size() < game::kStoryMaxSamples, "fewer than the most samples");
  check(s.families().size() <= game::kStoryMaxFamilies, "at most the most families");
  check(s.marks().size() <= game::kStoryMaxMarks, "at most the most marks");
  check(s.interval() >= game::kStoryFirstInterval && std::isfinite(s.interval()), "an interval within limits");
  double before = 0;
  for (const auto& sample : s.samples()) {
    check(std::isfinite(sample.time) && sample.time >= before, "times in order");
    before = sample.time;
    check(sample.counts.size() <= game::kStoryMaxCounts, "at most 150 counts in a sample");
    int last = -1;
    for (const auto& c : sample.counts) {
      check(c.family < s.families().size(), "every count names a family");
      check(static_cast<int>(c.family) > last, "families rise within a sample");
      last = c.family;
      check(c.living() > 0 && c.living() <= 150, "living counts within limits");
    }
  }
  for (const auto& f : s.families()) {
    check(f.name.size() <= game::kStoryMaxTextBytes && f.founder.size() <= game::kStoryMaxTextBytes, "short names");
    check(f.peak >= 0 && f.peak <= 150, "peaks within limits");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto json = base::parseJson(fuzz::text(data, size));
  if (!json) return 0;
  auto story = game::storyFromJson(*json);
  auto again = game::storyFromJson(*json);
  check(story.ok() == again.ok(), "the same answer twice");
  if (!story) {
    check(story.error().message == again.error().message, "the same refusal twice", story.error().message);
    check(story.error().message.rfind("story", 0) == 0, "a refusal says where", story.error().message);
    return 0;
  }
  checkLimits(*story);
  const std::string written = game::toJson(*story).dump();
  check(game::toJson(*again).dump() == written, "the same story twice");
  auto back = base::parseJson(base::toIndentedJson(game::toJson(*story)));
  check(back.ok(), "what is written parses");
  auto reread = game::storyFromJson(*back);
  check(reread.ok() && game::toJson(*reread).dump() == written, "what is written reads again the same");
  (void)game::storyCsv(*story);

  static std::unique_ptr<platform::Graphics> g = [] {
    auto made = platform::Graphics::createOffscreen();
    return made ? std::move(*made) : nullptr;
  }();
  if (g) {
    static platform::Image img = *g->newImage(320, 200);
    platform::Canvas c(*g, img);
    const game::StoryGeometry geo = game::drawStoryPicture(c, *story, 320, 200, 12);
    (void)game::pickStory(*story, geo, 100, 100);
  }
  // Sampling goes on from the story read.
  game::PondCensus census;
  census.families.push_back(game::FamilyCensus{7, 3, "Gold Gulper", "Ama", {1, 2, 3, 255}});
  for (int i = 0; i < 3; ++i) {
    const double t = story->runTime(5.0 * i);
    if (story->due(t)) story->addSample(t, census);
  }
  checkLimits(*story);
  return 0;
}
