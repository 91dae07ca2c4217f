/*
 * Draws a copy of a swimlet centred on a large canvas, shrinks that to a small picture and caches
 * the result by favourite id. thumb() first drops pictures whose id has left the store, then makes
 * the missing one. Images are released by hand, so each way out after creating one has to release
 * it or pass it on.
 */
#include "game/records/favorite_thumb.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace game {

std::optional<platform::Image> favoriteThumb(platform::Graphics& g, SwimletPainter& painter, const Swimlet& s) {
  auto copied = cloneSwimlet(s);
  if (!copied) return std::nullopt;
  Swimlet& c = **copied;
  c.isAlive = true;
  c.x = 0;
  c.y = 0;
  c.positionCells();
  double minX = std::numeric_limits<double>::max(), minY = minX;
  double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
  double largest = 0;
  for (const Cell& cell : c.cells()) {
    minX = std::min(minX, cell.x);
    maxX = std::max(maxX, cell.x);
    minY = std::min(minY, cell.y);
    maxY = std::max(maxY, cell.y);
    largest = std::max(largest, cell.size);
  }
  // Without cells the bounds still hold their extreme starting values, so this test has to come
  // before they are subtracted.
  if (!(largest > 0)) return std::nullopt;
  const double f = 8 * largest + std::max(maxX - minX, maxY - minY);
  // Bodies read from files are bounded; a canvas beyond a few thousand pixels means nothing.
  if (!(f > 0) || f > 4096) return std::nullopt;
  const int side = static_cast<int>(std::ceil(f));
  auto canvasImage = g.newImage(side, side);
  if (!canvasImage) return std::nullopt;
  platform::Canvas canvas(g, *canvasImage);
  canvas.clear();
  // Moves the middle of the body to the middle of the canvas. With a largest cell of 10 and x from
  // -10 to 30, f is 80 + 40 = 120 and x shifts by 60 - 10 = 50.
  c.x += f / 2 - (minX + maxX) / 2;
  c.y += f / 2 - (minY + maxY) / 2;
  c.positionCells();
  painter.drawSwimlet(c, canvas);
  auto small = g.newImage(kThumbSize, kThumbSize);
  if (!small) {
    canvasImage->release();
    return std::nullopt;
  }
  platform::Canvas thumb(g, *small);
  thumb.clear();
  platform::Affine m;
  m.scale(kThumbSize / f, kThumbSize / f);
  thumb.drawImage(*canvasImage, m, {}, platform::Filter::Linear);
  canvasImage->release();
  return *small;
}

FavoriteThumbs::~FavoriteThumbs() { clear(); }

void FavoriteThumbs::clear() {
  for (auto& [id, img] : byId_)
    if (img) img->release();
  byId_.clear();
}

void FavoriteThumbs::prune(const FavoritesStore& store) {
  if (prunedAt_ == store.changes()) return;
  prunedAt_ = store.changes();
  std::unordered_set<std::uint64_t> live;
  for (const Favorite& f : store.list()) live.insert(f.id);
  for (auto it = byId_.begin(); it != byId_.end();) {
    if (live.count(it->first)) {
      ++it;
      continue;
    }
    if (it->second) it->second->release();
    it = byId_.erase(it);
  }
}

const platform::Image* FavoriteThumbs::thumb(platform::Graphics& g, const FavoritesStore& store, const Favorite& f) {
  prune(store);
  auto it = byId_.find(f.id);
  // A failed attempt is stored as an empty entry, so it is not repeated at the next call.
  if (it == byId_.end()) it = byId_.emplace(f.id, favoriteThumb(g, painter_, *f.swimlet)).first;
  return it->second ? &*it->second : nullptr;
}

}  // namespace game
