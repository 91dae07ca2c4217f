/*
 * Turns text appended to a file into touch values in three stages. readNewLines fetches the next
 * piece from a remembered offset, the splitter joins pieces into complete lines, and parseFeedLine
 * checks a single line when a caller hands it over. The offset and the unfinished line persist
 * between calls, so a line may arrive over several reads. Malformed text comes back as an error
 * for that line alone, and an overlong line only raises a count.
 */
#include "platform/touch_feed.h"

#include <charconv>

#include "base/file_read.h"

namespace platform {

namespace {

std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// A whole number in [0, max], every character a digit.
bool number(std::string_view s, std::int64_t max, std::int64_t& out) {
  // The largest limit has nine digits, so twelve characters leave room for leading zeros and still
  // cannot overflow 64 bits.
  if (s.empty() || s.size() > 12) return false;
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars stops quietly at the first character it cannot use, so "12a" parses as 12;
  // comparing end with the end of the text rejects it. On failure out keeps its old value.
  if (ec != std::errc() || end != s.data() + s.size() || v < 0 || v > max) return false;
  out = v;
  return true;
}

}  // namespace

base::Result<FeedTouch> parseFeedLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > kMaxFeedLine) return base::makeError("line longer than 100 characters");
  const std::vector<std::string_view> f = fields(line);
  if (f.empty()) return base::makeError("empty line");
  FeedTouch t;
  if (f[0] == "down") t.kind = FeedTouch::Kind::Down;
  else if (f[0] == "move") t.kind = FeedTouch::Kind::Move;
  else if (f[0] == "up") t.kind = FeedTouch::Kind::Up;
  else return base::makeError("unknown word (down, move or up)");
  // The count includes the word itself, and extra fields are refused as well as missing ones.
  const std::size_t want = t.kind == FeedTouch::Kind::Up ? 2 : 4;
  if (f.size() != want)
    return base::makeError(t.kind == FeedTouch::Kind::Up ? "up takes an ID" : "down and move take an ID, X and Y");
  if (!number(f[1], kMaxFeedId, t.id)) return base::makeError("ID must be a whole number from 0 to 999999999");
  if (want == 4) {
    std::int64_t x = 0, y = 0;
    if (!number(f[2], kMaxFeedCoord, x) || !number(f[3], kMaxFeedCoord, y))
      return base::makeError("X and Y must be whole numbers from 0 to 65535");
    t.x = static_cast<int>(x);
    t.y = static_cast<int>(y);
  }
  return t;
}

std::string feedLineText(const FeedTouch& t) {
  switch (t.kind) {
    case FeedTouch::Kind::Up: return "up " + std::to_string(t.id);
    case FeedTouch::Kind::Move:
      return "move " + std::to_string(t.id) + " " + std::to_string(t.x) + " " + std::to_string(t.y);
    case FeedTouch::Kind::Down: break;
  }
  return "down " + std::to_string(t.id) + " " + std::to_string(t.x) + " " + std::to_string(t.y);
}

// With "do" and then "wn 1 5 6\nup" the second call yields "down 1 5 6" and keeps "up" for later.
void FeedSplitter::add(std::string_view bytes, std::vector<std::string>& lines) {
  while (!bytes.empty()) {
    const std::size_t nl = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, nl);
    if (!skipping_) {
      // One character of slack for a carriage return before the line break.
      if (partial_.size() + piece.size() > kMaxFeedLine + 1) {
        partial_.clear();
        skipping_ = true;
        ++overlong_;
      } else {
        partial_.append(piece);
      }
    }
    if (nl == std::string_view::npos) return;
    if (!skipping_) {
      lines.push_back(std::move(partial_));
      // A moved-from string has unspecified content, so it is emptied before the next line is
      // collected.
      partial_.clear();
    }
    // The line break ends an overlong line, and the next line is collected normally.
    skipping_ = false;
    bytes.remove_prefix(nl + 1);
  }
}

std::vector<std::string> TouchFeedFile::readNewLines() {
  std::vector<std::string> lines;
  // Only a regular file is read (a FIFO or a device in its place gives nothing, never a wait).
  auto piece = base::readFilePiece(path_, offset_, 64 * 1024);
  if (!piece || !*piece) return lines;
  if ((*piece)->size < offset_) {
    offset_ = 0;  // the file was started again
    piece = base::readFilePiece(path_, 0, 64 * 1024);
    if (!piece || !*piece) return lines;
  }
  // Advances by what was read, not by the file's size, so the rest of a large file follows in
  // later calls.
  offset_ += (*piece)->bytes.size();
  splitter_.add((*piece)->bytes, lines);
  return lines;
}

}  // namespace platform
