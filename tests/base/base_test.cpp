#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>

#include "base/value_text.h"
#include "base/json.h"
#include "base/log.h"
#include "base/mathutil.h"
#include "base/random.h"
#include "base/uuid.h"

using namespace std::chrono_literals;

TEST(Random, FixedSeedIsRepeatableAndDrawsStayInRange) {
  base::Rng a(42), b(42);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.next(), b.next());
  base::Rng r(7);
  std::set<int> seen;
  for (int i = 0; i < 10000; ++i) {
    const double u = r.U();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    const int k = r.random(15);
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 15);
    seen.insert(k);
  }
  EXPECT_EQ(seen.size(), 15u);
  EXPECT_EQ(r.random(0), 0);
  double sum = 0, sq = 0;
  for (int i = 0; i < 20000; ++i) {
    const double n = r.normal();
    sum += n;
    sq += n * n;
  }
  EXPECT_NEAR(sum / 20000, 0, 0.05);
  EXPECT_NEAR(sq / 20000, 1, 0.05);
}

TEST(GoFormat, DurationsAndQuotes) {
  const std::pair<std::chrono::nanoseconds, const char*> cases[] = {
      {0ns, "0s"},          {60s, "1m0s"},      {30min, "30m0s"},   {1500ms, "1.5s"},
      {250ms, "250ms"},     {3600s, "1h0m0s"},  {90500ms, "1m30.5s"}, {12ns, "12ns"},
      {-2s, "-2s"},         {1h + 2min + 3s, "1h2m3s"},
  };
  for (auto& [d, want] : cases) EXPECT_EQ(base::durationText(d), want);
  EXPECT_EQ(base::quoted("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\x01\"");
  EXPECT_EQ(base::quoted("caf\xC3\xA9"), "\"caf\xC3\xA9\"");
  EXPECT_EQ(base::quoted("\xFF"), "\"\\xff\"");
}

TEST(MathUtil, WrapsAndChecks) {
  EXPECT_EQ(base::posMod(-1, 8), 7);
  EXPECT_EQ(base::posMod(-16, 8), 0);
  EXPECT_EQ(base::posMod(9, 8), 1);
  EXPECT_DOUBLE_EQ(base::posModF(-10.0, 360.0), 350.0);
  EXPECT_EQ(base::posModF(-1e-18, 360.0), 0.0);
  EXPECT_FALSE(base::toIntChecked(1e300).has_value());
  EXPECT_FALSE(base::toIntChecked(std::nan("")).has_value());
  EXPECT_EQ(*base::toIntChecked(-3.7), -3);
  EXPECT_EQ(base::roundHalfAway(2.5), 3);
  EXPECT_EQ(base::roundHalfAway(-2.5), -3);
}

TEST(Json, StrictReaderRejectsWrongTypesAndRanges) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {R"({"n": 3, "x": 1.5, "s": "hi", "b": true})", true},
      {R"({"n": 3.5})", false},       // fraction in an integer field
      {R"({"n": "3"})", false},       // string for a number
      {R"({"n": 300})", false},       // out of range
      {R"({"x": "nan"})", false},
      {R"({"b": 1})", false},
      {R"({"n": null})", true},       // null leaves the default
      {R"([1, 2])", false},           // not an object
  };
  for (const auto& c : cases) {
    auto j = base::parseJson(c.text);
    ASSERT_TRUE(j.ok()) << c.text;
    int n = 7;
    double x = 0;
    std::string s;
    bool b = false;
    base::ObjectReader r(*j, "test");
    r.intField("n", n, 0, 255).doubleField("x", x).stringField("s", s).boolField("b", b);
    EXPECT_EQ(r.ok(), c.ok) << c.text;
  }
  EXPECT_FALSE(base::parseJson("{not json").ok());
}

// Both bounds hold whatever form the parser gives a number (non-negative ones come unsigned).
TEST(Json, IntegerBoundsHoldForEveryNumber) {
  struct Case {
    const char* text;
    int lo, hi;
    bool ok;
  };
  const Case cases[] = {
      {"0", 1, 10, false},  // below a positive lower bound
      {"1", 1, 10, true},
      {"10", 1, 10, true},
      {"11", 1, 10, false},
      {"-1", 0, 10, false},
      {"3", -10, -1, false},  // above a negative upper bound
      {"-3", -10, -1, true},
      {"18446744073709551615", 0, std::numeric_limits<int>::max(), false},
      {"-9223372036854775808", std::numeric_limits<int>::min(), 0, false},
      {"2147483647", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), true},
      {"2147483648", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), false},
  };
  for (const auto& c : cases) {
    const auto v = base::parseJson(c.text);
    ASSERT_TRUE(v.ok()) << c.text;
    const auto r = base::readInt(*v, "n", c.lo, c.hi);
    EXPECT_EQ(r.ok(), c.ok) << c.text << " in " << c.lo << ".." << c.hi;
    if (r.ok()) {
      EXPECT_EQ(*r, std::stoll(c.text)) << c.text;
    } else if (c.lo == 1) {
      EXPECT_EQ(r.error().message, "\"n\" must be between 1 and 10, found " + std::string(c.text));
    }
  }
}

TEST(Json, IndentedTextEscapesMarkupCharacters) {
  base::OrderedJson j;
  j["b"] = "<a & b>";
  j["a"] = 1;
  EXPECT_EQ(base::toIndentedJson(j), "{\n  \"b\": \"\\u003ca \\u0026 b\\u003e\",\n  \"a\": 1\n}\n");
}

TEST(Uuid, Version4Form) {
  auto a = base::newUUID(), b = base::newUUID();
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a->size(), 36u);
  EXPECT_EQ((*a)[14], '4');
  EXPECT_NE(*a, *b);
}

#include "base/angles.h"

TEST(Angles, WrapDiffAndTurn) {
  EXPECT_DOUBLE_EQ(base::wrapAngle(-30), 330);
  EXPECT_DOUBLE_EQ(base::wrapAngle(720), 0);
  EXPECT_DOUBLE_EQ(base::angleDiff(10, 350), 20);
  EXPECT_DOUBLE_EQ(base::angleDiff(0, 180), 180);
  EXPECT_DOUBLE_EQ(base::angleDiff(180, 0), 180);
  EXPECT_DOUBLE_EQ(base::turnToward(350, 10, 30), 10);
  EXPECT_DOUBLE_EQ(base::turnToward(0, 180, 30), 30);
}

#include "base/text.h"

TEST(TextCut, CutsFallOnCharacterBoundaries) {
  // "a" then a 2-, 3- and 4-byte character: é (C3 A9), € (E2 82 AC), 𝄞 (F0 9D 84 9E).
  const std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E";
  struct Case {
    std::size_t limit;
    std::size_t kept;
  };
  // Every limit from inside each character: the cut steps back to where it starts.
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 3}, Case{4, 3}, Case{5, 3}, Case{6, 6}, Case{7, 6},
                       Case{8, 6}, Case{9, 6}, Case{10, 10}, Case{11, 10}}) {
    EXPECT_EQ(base::cutAtCharBoundary(s, c.limit), s.substr(0, c.kept)) << c.limit;
  }
  // A 5,000-byte name of 3-byte characters (and one stray ASCII byte first) cut to 64 bytes.
  std::string name = "x";
  while (name.size() < 5000) name += "\xE2\x82\xAC";
  const std::string_view cut = base::cutAtCharBoundary(name, 64);
  EXPECT_EQ(cut.size(), 64u);  // 1 + 21 x 3
  EXPECT_NE(static_cast<unsigned char>(name[cut.size()]) & 0xC0, 0x80);
  // Bytes that are all continuation bytes have no boundary to keep.
  EXPECT_EQ(base::cutAtCharBoundary(std::string(100, '\x80'), 10), "");
}

TEST(LogDeathTest, FatalErrorsReachTheTerminalOnceWhereverTheLogGoes) {
  struct Case {
    const char* what;
    bool fileSink, sinkReachesStderr;
  };
  for (const Case c : {Case{"log file only", true, false}, Case{"log file mirrored to the terminal", true, true},
                       Case{"no log file yet", false, false}}) {
    // The death test's pattern reads standard error: the message is there exactly once.
    EXPECT_EXIT(
        {
          if (c.fileSink) {
            base::setLogSink(
                [&](std::string_view line) {
                  if (c.sinkReachesStderr) std::fwrite(line.data(), 1, line.size(), stderr);
                },
                c.sinkReachesStderr);
          }
          base::fatal("Can't enable streaming: no stream key");
        },
        ::testing::ExitedWithCode(1), "^[0-9/: ]*Can't enable streaming: no stream key\n$")
        << c.what;
  }
}
