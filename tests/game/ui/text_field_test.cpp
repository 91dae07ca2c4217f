// Text entry: typed characters within the limit and the filter, Backspace and its repeat,
// Enter and Escape, fed through the window's input state as the game loop feeds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ui/input.h"
#include "game/ui/text_field.h"

namespace game {
namespace {

using platform::Key;

// One field and the input that drives it, a tick at a time.
struct Typist {
  platform::InputState raw;
  Input in;
  TextField field;

  explicit Typist(std::size_t limit, CharFilter filter = printableChar) : field(limit, std::move(filter)) {}

  // One tick in which `typed` arrives; gives what the field reported.
  TextField::Result tick(const std::string& typed = {}) {
    raw.beginTick();
    raw.addTyped(typed);
    in.update(raw);
    return field.update(in);
  }
  TextField::Result tap(Key k) {
    raw.beginTick();
    raw.setKey(k, true);
    in.update(raw);
    const auto r = field.update(in);
    raw.setKey(k, false);
    return r;
  }
};

bool digitsOnly(char32_t c) { return c >= '0' && c <= '9'; }

TEST(TextField, TypedCharactersStopAtTheLimitAndPassTheFilter) {
  struct Case {
    const char* what;
    std::size_t limit;
    CharFilter filter;
    std::vector<std::string> ticks;  // text typed in each tick
    std::string want;
    std::size_t wantLength;
  };
  const Case cases[] = {
      {"plain text", 20, printableChar, {"hello"}, "hello", 5},
      {"the limit counts characters, not bytes", 5, printableChar, {"h\xC3\xA9llo w\xC3\xB6rld"}, "h\xC3\xA9llo", 5},
      {"a four-byte character is one", 2, printableChar, {"a\xF0\x9F\x98\x80" "b"}, "a\xF0\x9F\x98\x80", 2},
      {"never cut inside a character at the limit", 3, printableChar, {"ab", "\xE2\x82\xAC\xE2\x82\xAC"}, "ab\xE2\x82\xAC", 3},
      {"the filter sees code points", 10, digitsOnly, {"a1b2", "\xD9\xA3" "3"}, "123", 3},
      {"control characters are not printable", 10, printableChar, {"a\tb\nc\x7F" "d\xC2\x85" "e"}, "abcde", 5},
      {"printable ASCII refuses the rest", 10, printableAscii, {"caf\xC3\xA9 ok"}, "caf ok", 6},
      {"invalid bytes are skipped", 10, printableChar, {"a\xFF\xC3" "b\xED\xA0\x80" "c\xC0\xAF"}, "abc", 3},
      {"a character split over two ticks is not pieced together", 10, printableChar, {"x\xC3", "\xA9y"}, "xy", 2},
      {"a limit of zero takes nothing", 0, printableChar, {"abc"}, "", 0},
  };
  for (const Case& c : cases) {
    Typist t(c.limit, c.filter);
    for (const auto& s : c.ticks) EXPECT_EQ(t.tick(s), TextField::Result::None) << c.what;
    EXPECT_EQ(t.field.text(), c.want) << c.what;
    EXPECT_EQ(t.field.length(), c.wantLength) << c.what;
  }
}

TEST(TextField, BackspaceFiresOnTheFirstTickThenEveryThirdFromThe30th) {
  std::vector<int> fired;
  for (int held = 0; held <= 45; ++held)
    if (backspaceFires(held)) fired.push_back(held);
  EXPECT_EQ(fired, (std::vector<int>{1, 30, 33, 36, 39, 42, 45}));

  // Held through the field: the text shrinks on exactly those ticks.
  Typist t(40);
  t.tick("abcdefghijklmnopqrstuvwxyz");
  t.raw.beginTick();
  t.raw.setKey(Key::Backspace, true);
  std::vector<int> shrankAt;
  std::size_t before = t.field.length();
  for (int tick = 1; tick <= 40; ++tick) {
    if (tick > 1) t.raw.beginTick();
    t.in.update(t.raw);
    ASSERT_EQ(t.in.holdTicks(Key::Backspace), tick);
    t.field.update(t.in);
    if (t.field.length() < before) shrankAt.push_back(tick);
    before = t.field.length();
  }
  EXPECT_EQ(shrankAt, (std::vector<int>{1, 30, 33, 36, 39}));
  EXPECT_EQ(t.field.text(), "abcdefghijklmnopqrstu");
}

TEST(TextField, BackspaceRemovesWholeCharactersAndMakesRoom) {
  Typist t(3);
  t.tick("a\xC3\xA9\xF0\x9F\x98\x80z");  // a, e acute, an emoji; z is over the limit
  EXPECT_EQ(t.field.text(), "a\xC3\xA9\xF0\x9F\x98\x80");
  t.tap(Key::Backspace);
  EXPECT_EQ(t.field.text(), "a\xC3\xA9");
  EXPECT_EQ(t.field.length(), 2u);
  t.tick("z");  // room again
  EXPECT_EQ(t.field.text(), "a\xC3\xA9z");
  for (int i = 0; i < 5; ++i) t.tap(Key::Backspace);
  EXPECT_EQ(t.field.text(), "");
  EXPECT_EQ(t.field.length(), 0u);

  // A virtual Backspace (an on-screen key, pressed between ticks) removes one character in
  // the one tick it is in effect.
  t.tick("ab");
  t.in.pressKey({Key::Backspace});
  t.tick();
  EXPECT_EQ(t.field.text(), "a");
  t.tick();
  EXPECT_EQ(t.field.text(), "a");
}

TEST(TextField, EnterCommitsAndEscapeAbandons) {
  struct Case {
    Key key;
    TextField::Result want;
  };
  for (const Case c : {Case{Key::Enter, TextField::Result::Commit}, Case{Key::NumpadEnter, TextField::Result::Commit},
                       Case{Key::Escape, TextField::Result::Abandon}}) {
    Typist t(10);
    // Characters typed in the same tick arrive before the key acts.
    t.raw.beginTick();
    t.raw.addTyped("hi");
    t.raw.setKey(c.key, true);
    t.in.update(t.raw);
    EXPECT_EQ(t.field.update(t.in), c.want);
    EXPECT_EQ(t.field.text(), "hi");
    // Held on, it reports once.
    EXPECT_EQ(t.tick(), TextField::Result::None);
    t.raw.setKey(c.key, false);
    EXPECT_EQ(t.tick(), TextField::Result::None);
  }
}

TEST(TextField, SetTextKeepsWhatTheLimitAndFilterLetIn) {
  TextField f(4, digitsOnly);
  f.setText("12a345");
  EXPECT_EQ(f.text(), "1234");
  EXPECT_TRUE(f.full());
  f.setText("9");
  EXPECT_EQ(f.text(), "9");
  f.clear();
  EXPECT_EQ(f.text(), "");
  EXPECT_EQ(f.length(), 0u);
}

}  // namespace
}  // namespace game
