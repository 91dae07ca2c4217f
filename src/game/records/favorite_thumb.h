#pragma once
// The 32 x 32 pictures of favourites: a swimlet drawn centred on a canvas eight cell sizes wider
// than its body and scaled down with linear filtering. The favourites list, the leaderboard and
// the cards show them.
#include <cstdint>
#include <map>
#include <optional>

#include "game/records/favorites.h"
#include "game/render/swimlet_draw.h"
#include "platform/graphics.h"

namespace game {

inline constexpr int kThumbSize = 32;

// A 32 x 32 picture of the swimlet; nothing for a body without a cell of any size (or when an
// image cannot be made).
std::optional<platform::Image> favoriteThumb(platform::Graphics& g, SwimletPainter& painter, const Swimlet& s);

// The favourites' pictures, each made on first use and kept until its favourite goes or gets
// another swimlet (a new id). The images are released when replaced or dropped.
class FavoriteThumbs {
 public:
  ~FavoriteThumbs();
  // The picture of a favourite of the store (null when it has none).
  const platform::Image* thumb(platform::Graphics& g, const FavoritesStore& store, const Favorite& f);
  // Releases every picture.
  void clear();

 private:
  void prune(const FavoritesStore& store);

  SwimletPainter painter_;
  std::map<std::uint64_t, std::optional<platform::Image>> byId_;
  std::uint64_t prunedAt_ = ~std::uint64_t{0};
};

}  // namespace game
