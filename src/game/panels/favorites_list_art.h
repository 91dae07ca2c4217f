#pragma once
// Internal to the favourites list: what its drawing keeps between frames (the rows' fitted
// names, the thumbnails).
#include <cstdint>
#include <string>
#include <unordered_map>

#include "game/records/favorite_thumb.h"
#include "game/panels/favorites_list.h"

namespace game {

struct FavoritesList::Art {
  struct FittedName {
    std::string name;
    int width = 0;
    std::string fitted;
    bool made = false;
  };
  // The fitted text of a row's name, made again only when the name or its width changes.
  const std::string& fitted(std::uint64_t id, const std::string& name, int width);

  std::unordered_map<std::uint64_t, FittedName> names;
  int fits = 0;
  FavoriteThumbs thumbs;
};

}  // namespace game
