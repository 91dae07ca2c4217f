/*
 * Reads the stream's tips, banner and chat lines from a simple prefixed text format, writes them
 * back, and works out which tip shows at a given moment. loadStreamText picks the source, a file
 * in the data folder or the embedded one, and passes it through parseStreamText either way, so
 * both get the same cleaning and limits. tipNow keeps no state and depends only on its arguments.
 */
#include "game/broadcast/stream_text.h"

#include <algorithm>
#include <chrono>

#include "base/file_read.h"
#include "base/log.h"
#include "base/text.h"
#include "game/files/data_dir.h"
#include "platform/embedded.h"

namespace game {

using namespace std::chrono_literals;

namespace {

// Leaves rest untouched when the prefix doesn't match. A line shorter than the prefix is no
// problem, as substr stops at the end.
bool takePrefix(std::string_view line, std::string_view prefix, std::string_view& rest) {
  if (line.substr(0, prefix.size()) != prefix) return false;
  rest = line.substr(prefix.size());
  return true;
}

// A stream text file is small; more than this is not one.
constexpr std::size_t kMaxStreamTextBytes = 256 * 1024;

}  // namespace

StreamText parseStreamText(std::string_view text) {
  StreamText out;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    const std::string_view raw = text.substr(0, nl);
    // The last line may lack a newline; emptying text then ends the loop.
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    const std::string_view line = base::trimSpaceView(raw);
    std::string_view rest;
    if (takePrefix(line, "tip:", rest)) {
      if (auto t = base::cleanText(rest, kMaxTipChars); !t.empty()) out.tips.push_back(std::move(t));
    } else if (takePrefix(line, "chat:", rest)) {
      if (auto t = base::cleanText(rest, kMaxChatLineChars); !t.empty()) out.chat.push_back(std::move(t));
    } else if (takePrefix(line, "banner:", rest)) {
      out.banner = base::cleanText(rest, kMaxBannerChars);
    }
  }
  return out;
}

// Lines are grouped by kind, which loses nothing on rereading because only the order within tips
// and within chat matters.
std::string streamTextFile(const StreamText& t) {
  std::string out;
  for (const auto& tip : t.tips) out += "tip: " + tip + "\n";
  if (!t.banner.empty()) out += "banner: " + t.banner + "\n";
  for (const auto& line : t.chat) out += "chat: " + line + "\n";
  return out;
}

std::string_view defaultStreamTextFile() {
  auto bytes = platform::embeddedFile("stream/stream.txt");
  if (!bytes) return {};
  return {reinterpret_cast<const char*>(bytes->data()), bytes->size()};
}

StreamText loadStreamText() {
  if (auto path = dataPath("stream.txt")) {
    // A FIFO, a device or a folder in its place is refused without waiting, as is a big file.
    auto text = base::readDataFile(*path, kMaxStreamTextBytes);
    // The read has three outcomes: text, an error, or a success holding no text. The last falls
    // through to the embedded text without a log line.
    if (text && *text) {
      base::logf("Stream text from %s", base::escapeControl(path->string()));
      return parseStreamText(**text);
    }
    if (!text) base::logf("Stream text: %s (using the built-in text)", base::escapeControl(text.error().message));
  }
  return parseStreamText(defaultStreamTextFile());
}

std::pair<std::string, double> tipNow(const std::vector<std::string>& tips, base::Duration elapsed) {
  constexpr base::Duration kCycle = 40s, kShown = 9s, kFade = 600ms;
  // A negative time must stop here, before it is converted to an unsigned slot number.
  if (tips.empty() || elapsed < base::Duration::zero()) return {{}, 0.0};
  const auto slot = static_cast<std::size_t>(elapsed / kCycle);
  const base::Duration phase = elapsed % kCycle;
  if (phase > kShown) return {{}, 0.0};
  const double in = std::chrono::duration<double>(phase) / std::chrono::duration<double>(kFade);
  const double out = std::chrono::duration<double>(kShown - phase) / std::chrono::duration<double>(kFade);
  // The smaller ramp wins, capped at 1. At 80.3 s the slot is 2 and the phase 0.3 s, so opacity is
  // 0.3 / 0.6 = 0.5; with two tips, 2 % 2 shows the first again.
  const double opacity = std::min({1.0, in, out});
  return {tips[slot % tips.size()], opacity};
}

}  // namespace game
