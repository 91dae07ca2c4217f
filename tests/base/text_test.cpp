#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.h"
#include "base/text.h"
#include "base/value_text.h"
#include "base/url.h"

namespace {

TEST(Text, TrimSpace) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {" \t\r\n\v\f", ""}, {"  a b  ", "a b"}, {"\tk1 \n", "k1"}, {"x", "x"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(base::trimSpace(in), want) << in;
}

TEST(Text, EscapeControlKeepsOneLineAndPrintableText) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain text, 100% fine", "plain text, 100% fine"},
      // A line break would start a forged log line; a terminal escape would steer the terminal.
      {"Bad key.\n2026/01/01 10:00:00 Chat: forged", "Bad key.\\n2026/01/01 10:00:00 Chat: forged"},
      {"a\r\tb", "a\\r\\tb"},
      {"\x1b[2Jcleared", "\\x1b[2Jcleared"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"del\x7f", "del\\x7f"},
      // The C1 controls written in UTF-8 (U+009B is a terminal's one-byte CSI).
      {"\xc2\x9b" "31m", "\\u009b31m"},
      {"\xc2\x85", "\\u0085"},
      // Text beyond ASCII stays as it is.
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\x9f", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\x9f"},
      {"\xc2\xa0", "\xc2\xa0"},
      // Bytes that are not UTF-8: alone, cut short, overlong, a surrogate.
      {"\xff", "\\xff"},
      {"ab\xe2\x82", "ab\\xe2\\x82"},
      {"\xc0\x8a", "\\xc0\\x8a"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(base::escapeControl(in), want) << want;
}

TEST(Text, InvisibleFormatCharactersAreEscapedInLogsAndQuotes) {
  // Each could reorder or hide part of a log line on screen: direction overrides, embeddings
  // and isolates, zero-width characters and marks, separators, the byte order mark, tags.
  struct Case {
    std::string in, escaped, quoted;
  };
  const Case cases[] = {
      {"Bob\xe2\x80\xae!food C4", "Bob\\u202e!food C4", "\"Bob\\u202e!food C4\""},            // U+202E RLO
      {"\xe2\x81\xa6x\xe2\x81\xa9", "\\u2066x\\u2069", "\"\\u2066x\\u2069\""},             // LRI ... PDI
      {"a\xe2\x80\x8b" "b\xe2\x80\x8f", "a\\u200bb\\u200f", "\"a\\u200bb\\u200f\""},      // ZWSP, RLM
      {"\xe2\x80\xa8\xe2\x80\xa9", "\\u2028\\u2029", "\"\\u2028\\u2029\""},              // line, paragraph
      {"\xef\xbb\xbfhi\xc2\xad", "\\ufeffhi\\u00ad", "\"\\ufeffhi\\u00ad\""},              // BOM, soft hyphen
      {"\xd8\x9c\xe2\x81\xa0", "\\u061c\\u2060", "\"\\u061c\\u2060\""},                    // ALM, word joiner
      {"\xf3\xa0\x81\x81", "\\U000e0041", "\"\\U000e0041\""},                           // TAG LATIN CAPITAL A
      // Visible text around them is kept, the no-break space too.
      {"caf\xc3\xa9\xc2\xa0\xe2\x80\x8d", "caf\xc3\xa9\xc2\xa0\\u200d", "\"caf\xc3\xa9\xc2\xa0\\u200d\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::escapeControl(c.in), c.escaped) << c.escaped;
    EXPECT_EQ(base::quoted(c.in), c.quoted) << c.quoted;
  }
}

TEST(Text, SecretsAreMaskedLongestFirst) {
  const std::vector<std::string> secrets = {"k3y", "", "live2/k3y-rest", "k3y-rest"};
  EXPECT_EQ(base::maskSecrets("rtmp://h/live2/k3y-rest; k3y-rest; k3y!", secrets), "rtmp://h/****; ****; ****!");
  EXPECT_EQ(base::maskSecrets("nothing here", secrets), "nothing here");
  EXPECT_EQ(base::maskSecrets("k3yk3y", {"k3y"}), "********");
}

TEST(Log, EveryLineIsMaskedWhileItsSecretsAreHeld) {
  std::vector<std::string> lines;
  base::setLogSink([&](std::string_view l) { lines.emplace_back(l); });
  {
    base::LogSecrets refresh({"1//refresh-token-0042", "short"});
    base::LogSecrets again({"1//refresh-token-0042"});
    base::logLine("YouTube API token: bad token 1//refresh-token-0042; short words stay");
    again.set({});
    base::logLine("still 1//refresh-token-0042");
  }
  base::logLine("gone 1//refresh-token-0042");
  base::setLogSink({});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("YouTube API token: bad token ****; short words stay\n"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("still ****\n"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("gone 1//refresh-token-0042\n"), std::string::npos) << lines[2];
}

TEST(Url, PartsAsWritten) {
  struct Case {
    std::string url;
    std::string scheme, user, password, host, port, path, query, fragment;
  };
  const Case cases[] = {
      {"rtmp://a.rtmp.youtube.com/live2/abcd-1234", "rtmp", "", "", "a.rtmp.youtube.com", "", "/live2/abcd-1234",
       "", ""},
      {"rtmps://bob:hunter2@ingest.example:443/app/stream?token=xyz&sig=q9#frag", "rtmps", "bob", "hunter2",
       "ingest.example", "443", "/app/stream", "token=xyz&sig=q9", "frag"},
      {"https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=42s", "https", "", "", "www.youtube.com", "", "/watch",
       "v=dQw4w9WgXcQ&t=42s", ""},
      {"https://youtu.be", "https", "", "", "youtu.be", "", "/", "", ""},
      {"http://127.0.0.1:8080/a/../b%2Fc", "http", "", "", "127.0.0.1", "8080", "/a/../b%2Fc", "", ""},
  };
  for (const auto& c : cases) {
    const auto p = base::parseUrl(c.url);
    ASSERT_TRUE(p.has_value()) << c.url;
    EXPECT_EQ(p->scheme, c.scheme) << c.url;
    EXPECT_EQ(p->user, c.user) << c.url;
    EXPECT_EQ(p->password, c.password) << c.url;
    EXPECT_EQ(p->host, c.host) << c.url;
    EXPECT_EQ(p->port, c.port) << c.url;
    EXPECT_EQ(p->path, c.path) << c.url;
    EXPECT_EQ(p->query, c.query) << c.url;
    EXPECT_EQ(p->fragment, c.fragment) << c.url;
  }
  for (const char* refused : {"youtu.be/dQw4w9WgXcQ" /* no scheme */, "not a url at all", "https://", ""})
    EXPECT_FALSE(base::parseUrl(refused).has_value()) << refused;
}

}  // namespace

namespace {

TEST(Text, CleanTextKeepsPrintableAsciiOnly) {
  struct Case {
    std::string in;
    std::size_t max;
    std::string want;
  };
  const Case cases[] = {
      {"Pip", 16, "Pip"},
      {"  two   words\there ", 40, "two words here"},
      // Line breaks, no-break and other Unicode spaces become one space; controls and emoji go.
      {"a\nb\r\nc", 40, "a b c"},
      {"a\xC2\xA0" "b\xE2\x80\x83" "c\xE3\x80\x80" "d", 40, "a b c d"},
      {"x\x1B[31my\x07", 40, "x[31my"},
      {"\xF0\x9F\x90\x9F\xF0\x9F\x90\x9F", 40, ""},
      {"caf\xC3\xA9 au lait", 40, "caf au lait"},
      {"bad\xFF\xC3utf", 40, "badutf"},
      // Cut to the limit, then trimmed again: no space is left at the end.
      {"abcd efgh", 5, "abcd"},
      {"abcd efgh", 6, "abcd e"},
      {"abcdefgh", 3, "abc"},
      {"   ", 10, ""},
      {"", 10, ""},
      {"a b", 0, ""},
  };
  for (const auto& c : cases) {
    const std::string got = base::cleanText(c.in, c.max);
    EXPECT_EQ(got, c.want) << c.in;
    EXPECT_EQ(base::cleanText(got, c.max), got) << "cleaning twice changes nothing: " << c.in;
  }
}

}  // namespace
