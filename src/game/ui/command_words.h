#pragma once
// The words of the viewer commands ("!food C4" is the word "food"), shared by the chat and the
// local console, and the name the console's commands run under.
#include <algorithm>
#include <array>
#include <string_view>

namespace game {

inline constexpr std::string_view kConsoleWho = "@you";

inline constexpr std::array<std::string_view, 7> kViewerCommandWords = {"food", "swimlet", "predator", "name",
                                                                         "family", "swarm",   "mud"};

inline bool isViewerCommand(std::string_view word) {
  return std::find(kViewerCommandWords.begin(), kViewerCommandWords.end(), word) != kViewerCommandWords.end();
}

}  // namespace game
