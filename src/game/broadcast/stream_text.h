#pragma once
// The broadcast's on-screen texts and its opening chat lines, read from "stream.txt" in the
// data folder (or the embedded default): rotating tips about the viewer commands, a fixed
// banner, and lines posted to the live chat when the broadcast starts.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clock.h"

namespace game {

inline constexpr std::size_t kMaxTipChars = 90;
inline constexpr std::size_t kMaxChatLineChars = 200;
inline constexpr std::size_t kMaxBannerChars = 60;

struct StreamText {
  std::vector<std::string> tips;  // each cleaned, 1 to 90 characters
  std::string banner;             // cleaned, at most 60 characters; empty: none
  std::vector<std::string> chat;  // each cleaned, 1 to 200 characters
  friend bool operator==(const StreamText&, const StreamText&) = default;
};

// Reads the file's text: "tip:", "chat:" and "banner:" lines (tested in that order, case
// sensitive, on the trimmed line); the rest of a line is trimmed and cleaned to its kind's
// limit. Empty tips and chat lines are dropped; the last banner line wins, even an empty one.
// Every other line is ignored, so any text gives a result.
StreamText parseStreamText(std::string_view text);
// The same read back into the file's form (what parseStreamText gives again).
std::string streamTextFile(const StreamText& t);

// The embedded default file.
std::string_view defaultStreamTextFile();
// "stream.txt" from the data folder when it can be read (logged: "Stream text from %s"),
// else the embedded default.
StreamText loadStreamText();

// A tip shows for 9 seconds of every 40, fading in and out over 0.6 s; tips take turns in
// file order. Gives the tip and its opacity (0 to 1) `elapsed` after the chat reading began;
// (empty, 0) between tips, before the start and when there are none.
std::pair<std::string, double> tipNow(const std::vector<std::string>& tips, base::Duration elapsed);

}  // namespace game
