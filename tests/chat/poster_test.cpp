/*
 * Posts through a real Poster to a fake YouTube server, with a fake clock that moves only when a
 * test advances it, so token expiry is exact and needs no waiting. A post first makes sure of an
 * access token, trading the refresh token for one if none is cached or it has a minute or less
 * left, and then sends the text. The fake records grants and posts, and the tests compare those
 * records to see which token each post used.
 */
#include <gtest/gtest.h>

#include "base/clock.h"
#include "chat/api_error.h"
#include "chat/poster.h"
#include "fakes/fake_youtube.h"
#include "fakes/log_capture.h"

using namespace std::chrono_literals;

namespace {

const std::string kChat = "Cg0KC2RRdzR3OVdnWGNRKicKGFVDX";

struct PosterFixture : ::testing::Test {
  fakes::FakeYouTube yt;
  base::FakeClock clock;
  // Declared after the clock it points to, so it is destroyed first. It is built in SetUp because
  // it needs the fake server's addresses.
  std::unique_ptr<chat::Poster> poster;
  void SetUp() override {
    yt.addChat(kChat);
    yt.addRefreshToken("1//stored-refresh");
    chat::OAuthConfig oauth{"test-client.apps.example", "test-client-secret", yt.authURL(), yt.tokenURL()};
    poster = std::make_unique<chat::Poster>(oauth, "1//stored-refresh", yt.baseURL(), &clock);
  }
  base::Status post(const std::string& text) { return poster->Post(chat::Scope(), kChat, text); }
};

TEST_F(PosterFixture, PostsWithTheCachedTokenAndRefreshesAMinuteBeforeExpiry) {
  fakes::LogCapture log;
  ASSERT_TRUE(post("Predator Teal: lunch!").ok());
  ASSERT_TRUE(post("Second").ok());
  EXPECT_EQ(yt.tokenGrants(), std::vector<std::string>{"refresh_token"});
  // The token lives 3599 s, so after 3538 s it has 61 s left. The next step of one second reaches
  // the 60 s limit and forces the refresh.
  clock.advance(3599s - 61s);  // 61 s left: still good
  ASSERT_TRUE(post("Third").ok());
  EXPECT_EQ(yt.tokenGrants().size(), 1u);
  clock.advance(1s);  // a minute left: refreshed first
  ASSERT_TRUE(post("Fourth").ok());
  EXPECT_EQ(yt.tokenGrants().size(), 2u);

  const auto posts = yt.posts();
  const auto access = yt.issuedAccessTokens();
  ASSERT_EQ(posts.size(), 4u);
  EXPECT_EQ(posts[0].text, "Predator Teal: lunch!");
  EXPECT_EQ(posts[0].liveChatId, kChat);
  EXPECT_EQ(posts[0].accessToken, access[0]);
  EXPECT_EQ(posts[2].accessToken, access[0]);
  EXPECT_EQ(posts[3].accessToken, access[1]);
  // The streamed part is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(yt.violations().empty()) << yt.violations().front();
  for (const auto& t : access) EXPECT_FALSE(log.contains(t));
}

TEST_F(PosterFixture, A401ClearsTheTokenSoTheNextPostRefreshes) {
  ASSERT_TRUE(post("one").ok());
  // The clock hasn't moved, so the poster still believes its cached token is good and learns
  // otherwise only from the 401. That post fails without a retry; if the token weren't dropped
  // then, "three" would send it again and fail too.
  yt.revokeAccessTokens();
  auto st = post("two");
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.message(), "YouTube API liveChatMessages.insert: Request had invalid authentication credentials.");
  EXPECT_FALSE(chat::Temporary(st.error()));
  ASSERT_TRUE(post("three").ok());
  EXPECT_EQ(yt.tokenGrants().size(), 2u);
  EXPECT_EQ(yt.posts().back().accessToken, yt.issuedAccessTokens().back());
}

TEST_F(PosterFixture, ErrorsOfPostingAndOfTheTokenEndpoint) {
  yt.failNextPosts({{403, "rateLimitExceeded", "The caller has exceeded the rate limit."}});
  auto busy = post("x");
  EXPECT_EQ(busy.message(), "YouTube API liveChatMessages.insert: The caller has exceeded the rate limit.");
  EXPECT_TRUE(chat::Temporary(busy.error()));
  // Both refusals carry status 403, so it is the reason that decides: a rate limit passes with
  // time, an ended chat doesn't.
  yt.failNextPosts({{403, "liveChatEnded", "The live chat is no longer live."}});
  EXPECT_FALSE(chat::Temporary(post("x").error()));

  chat::OAuthConfig oauth{"test-client.apps.example", "test-client-secret", yt.authURL(), yt.tokenURL()};
  // The fake was never given this refresh token, so the exchange fails and the error names the
  // token call, not the insert.
  chat::Poster revoked(oauth, "1//revoked", yt.baseURL(), &clock);
  auto st = revoked.Post(chat::Scope(), kChat, "x");
  EXPECT_EQ(st.message(), "YouTube API token: Token has been expired or revoked.");
  EXPECT_FALSE(chat::Temporary(st.error()));
}

TEST_F(PosterFixture, TheTokenLifetimeIsClampedToADay) {
  struct Case {
    std::string expiresIn;
    base::Duration cachedFor;  // how long a token is used before a refresh (a minute before expiry)
  };
  const Case cases[] = {
      {"3599", 3599s - 60s},
      {"9223372036854775807", 24h - 60s},   // the largest signed 64-bit number
      {"18446744073709551615", 24h - 60s},  // the largest unsigned one
      {"1e300", 24h - 60s},
      {"-5", 0s},  // already expired: every post refreshes
      {"0", 0s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expiresIn);
    yt.setAccessTokenLifetimeJson(c.expiresIn);
    chat::OAuthConfig oauth{"test-client.apps.example", "test-client-secret", yt.authURL(), yt.tokenURL()};
    // A new poster for each case starts without a cached token. The clock and the grant records
    // carry over from case to case, which is why grants are counted from "before".
    chat::Poster p(oauth, "1//stored-refresh", yt.baseURL(), &clock);
    const std::size_t before = yt.tokenGrants().size();
    ASSERT_TRUE(p.Post(chat::Scope(), kChat, "one").ok());
    // With nothing to cache there is no time to step through: the two posts at the same clock
    // reading must each fetch a token. For 3599 the poster is tried at 3538 s, still on one grant,
    // and again at 3539 s, which brings the second.
    if (c.cachedFor > 0s) {
      clock.advance(c.cachedFor - 1s);
      ASSERT_TRUE(p.Post(chat::Scope(), kChat, "still cached").ok());
      EXPECT_EQ(yt.tokenGrants().size(), before + 1);
      clock.advance(1s);
    }
    ASSERT_TRUE(p.Post(chat::Scope(), kChat, "refreshed").ok());
    EXPECT_EQ(yt.tokenGrants().size(), before + 2);
  }
}

TEST_F(PosterFixture, TheServicesTextIsEscapedInErrors) {
  // No token is cached yet, so this post stops at the token request. The line break in the reply
  // must come out as visible backslash sequences, or the rest could pass for a log line of its
  // own.
  yt.failNextTokenRequests({{400, "invalid_grant", "Token revoked.\r\n2026/01/01 10:00:00 Chat posting: on\x1b[0m"}});
  EXPECT_EQ(post("x").message(), "YouTube API token: Token revoked.\\r\\n2026/01/01 10:00:00 Chat posting: on\\x1b[0m");
  // The earlier failure left no token, so this post first fetches one, now with success, and then
  // meets the refused insert.
  yt.failNextPosts({{403, "forbidden", "No.\nForged line"}});
  EXPECT_EQ(post("x").message(), "YouTube API liveChatMessages.insert: No.\\nForged line");
  // A garbled answer of the token endpoint is an error, not an empty token.
  yt.failNextTokenRequests({{200, "", "", "<html>oops</html>"}});
  chat::OAuthConfig oauth{"test-client.apps.example", "test-client-secret", yt.authURL(), yt.tokenURL()};
  // The fixture's poster holds a token by now and wouldn't ask for another; a new one has to, and
  // so meets the garbled answer.
  chat::Poster fresh(oauth, "1//stored-refresh", yt.baseURL(), &clock);
  auto garbled = fresh.Post(chat::Scope(), kChat, "x");
  EXPECT_EQ(garbled.message(), "YouTube API token: no access token in the answer");
  EXPECT_FALSE(chat::Temporary(garbled.error()));
}

TEST_F(PosterFixture, LongTextsAreCutAtACharacterBoundary) {
  const std::string a199(199, 'a');
  // The limit is 200 bytes, not characters. 198 + 3 bytes would be 201, so the euro sign is
  // dropped whole, while 197 + 3 fits exactly. Spaces are trimmed after the cut as well: 195
  // letters and 5 spaces fill the 200 bytes, and only the letters remain.
  const std::pair<std::string, std::string> cases[] = {
      {std::string(250, 'x'), std::string(200, 'x')},
      {a199 + "\xC3\xA9" + "tail", a199},                 // "é" would straddle byte 200
      {std::string(198, 'b') + "\xE2\x82\xAC!", std::string(198, 'b')},  // so would "€"
      {std::string(197, 'c') + "\xE2\x82\xAC", std::string(197, 'c') + "\xE2\x82\xAC"},
      {std::string(195, 'd') + "     and more text", std::string(195, 'd')},
      {"  short  ", "short"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(chat::cutPostText(in), want);
  // Post applies the same cut itself, so callers may hand it text of any length.
  ASSERT_TRUE(post(a199 + "\xC3\xA9 more").ok());
  EXPECT_EQ(yt.posts().back().text, a199);
  EXPECT_TRUE(yt.violations().empty()) << yt.violations().front();
}

}  // namespace
