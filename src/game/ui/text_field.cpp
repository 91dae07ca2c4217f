/*
 * Edits one line of UTF-8 text from each tick's input and reports how the editing ended. text_ is
 * measured in bytes and chars_ in code points, so whatever changes one must change the other, or
 * the limit check drifts.
 */
#include "game/ui/text_field.h"

#include "base/utf8.h"

namespace game {

bool printableChar(char32_t c) { return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0); }

bool printableAscii(char32_t c) { return c >= 0x20 && c < 0x7F; }

bool backspaceFires(int ticks) { return ticks == 1 || (ticks >= 30 && ticks % 3 == 0); }

TextField::TextField(std::size_t maxChars, CharFilter filter) : limit_(maxChars), filter_(std::move(filter)) {}

TextField::Result TextField::update(const Input& in) {
  // Typing comes first, so characters arriving in the same tick as Enter are part of the committed
  // text.
  type(in.typed());
  // A virtual Backspace (pressed by an on-screen control) is held for exactly one tick.
  int held = in.holdTicks(Key::Backspace);
  if (held == 0 && in.justPressed(Key::Backspace)) held = 1;
  if (backspaceFires(held)) removeLast();
  if (in.justPressed(Key::Enter) || in.justPressed(Key::NumpadEnter)) return Result::Commit;
  if (in.justPressed(Key::Escape)) return Result::Abandon;
  return Result::None;
}

void TextField::setText(std::string_view utf8) {
  clear();
  type(utf8);
}

void TextField::clear() {
  text_.clear();
  chars_ = 0;
}

void TextField::type(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t len = 1;
    const int cp = base::decodeUtf8(utf8, i, len);
    i += len;
    if (cp < 0 || chars_ >= limit_) continue;
    if (filter_ && !filter_(static_cast<char32_t>(cp))) continue;
    // Counted only when the append succeeds.
    if (base::appendUtf8(text_, static_cast<char32_t>(cp))) ++chars_;
  }
}

void TextField::removeLast() {
  if (text_.empty()) return;
  // A two-byte character takes two bytes off text_ but only one off chars_.
  text_.resize(text_.size() - base::lastUtf8Length(text_));
  --chars_;
}

}  // namespace game
