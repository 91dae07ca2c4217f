#pragma once
// One line of text the player types (the console, a favourite's name, the designer's name
// field). Each update tick: the characters typed are appended one by one while the text is
// shorter than its limit and the filter takes them; Backspace removes the last character on
// the first tick it is held and, held on, on every third tick from the 30th (ticks 1, 30, 33,
// 36, ...); Enter (either) commits and Escape abandons. What committing and abandoning do is
// the owner's business: the field only reports them.
//
// The limit counts characters (code points), never bytes, and the text is always whole, valid
// UTF-8: a character is added or removed whole, and bytes of typed text that are not valid
// UTF-8 are skipped.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "game/ui/input.h"

namespace game {

// What a field accepts, one code point at a time.
using CharFilter = std::function<bool(char32_t)>;
// Anything but control characters (C0, DEL and C1): the default filter.
bool printableChar(char32_t c);
// Printable ASCII only, space included.
bool printableAscii(char32_t c);

// Whether Backspace held for `ticks` ticks removes a character on that tick: 1, 30, 33, 36, ...
bool backspaceFires(int ticks);

class TextField {
 public:
  enum class Result { None, Commit, Abandon };

  // A field of at most maxChars characters taking those the filter accepts (an empty filter
  // takes every character).
  explicit TextField(std::size_t maxChars, CharFilter filter = printableChar);

  // One update tick: typed characters, then Backspace, then Enter or Escape (Commit wins when
  // both go down in the same tick).
  Result update(const Input& in);

  const std::string& text() const { return text_; }
  // Length in characters.
  std::size_t length() const { return chars_; }
  std::size_t limit() const { return limit_; }
  bool full() const { return chars_ >= limit_; }

  // Replaces the text by what of `utf8` the limit and the filter let in, as if it were typed.
  void setText(std::string_view utf8);
  void clear();

 private:
  // Appends every character of utf8 that fits and passes; invalid bytes are skipped.
  void type(std::string_view utf8);
  void removeLast();

  std::string text_;
  std::size_t chars_ = 0;
  std::size_t limit_;
  CharFilter filter_;
};

}  // namespace game
