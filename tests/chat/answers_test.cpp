// The service's answers read from their bodies, without a server: the token answer's life is
// kept within a day whatever number it holds (it is added to the clock), and the chat page's
// polling interval within 2 to 30 seconds.
#include <gtest/gtest.h>

#include <string>

#include "chat/oauth.h"
#include "chat/reader.h"

using namespace std::chrono_literals;

namespace {

// Feeds fixed statuses and bodies straight to the parsing functions and checks either the value or
// the error text that comes back. A token answer tolerates a missing or odd lifetime, while a chat
// page is refused as a whole when a field has the wrong type. Each result is tested for success
// first, because only then does it hold a value to read.
TEST(TokenAnswer, LifeIsKeptWithinADayAndRefusalsNameTheCall) {
  struct Case {
    int status;
    std::string body;
    bool ok;
    // Seconds, with fractions dropped (12.9 gives 12) and negatives raised to 0. A lifetime that
    // is absent or a string also gives 0, so the token is still accepted but counts as expired at
    // once.
    long long life;       // when ok
    // The text after the prefix is the first of these that the answer offers: error_description,
    // error, the status's standard phrase, the bare status number. So 503 with a body that isn't
    // JSON reads "Service Unavailable", and 299, which has no standard phrase, reads "status 299".
    // An error field refuses the answer even with status 200.
    std::string message;  // when refused
    bool temporary = false;
  } cases[] = {
      {200, R"({"access_token": "a", "expires_in": 3599})", true, 3599, ""},
      // The largest integers would overflow the clock when added to it.
      {200, R"({"access_token": "a", "expires_in": 9223372036854775807})", true, 86400, ""},
      {200, R"({"access_token": "a", "expires_in": 18446744073709551615})", true, 86400, ""},
      {200, R"({"access_token": "a", "expires_in": -9223372036854775808})", true, 0, ""},
      {200, R"({"access_token": "a", "expires_in": 1e300})", true, 86400, ""},
      {200, R"({"access_token": "a", "expires_in": 12.9})", true, 12, ""},
      {200, R"({"access_token": "a", "expires_in": -5.5})", true, 0, ""},
      {200, R"({"access_token": "a", "expires_in": "3599"})", true, 0, ""},
      {200, R"({"access_token": "a"})", true, 0, ""},
      {200, R"({"error": "slow_down"})", false, 0, "YouTube API token: slow_down"},
      {400, R"({"error": "invalid_grant", "error_description": "Token has been expired or revoked."})", false, 0,
       "YouTube API token: Token has been expired or revoked."},
      {503, "upstream connect error", false, 0, "YouTube API token: Service Unavailable", true},
      {299, "", false, 0, "YouTube API token: status 299"},
  };
  for (const auto& c : cases) {
    const auto r = chat::tokenReplyFrom(c.status, c.body);
    ASSERT_EQ(r.ok(), c.ok) << c.body;
    if (c.ok) {
      EXPECT_EQ(r->ExpiresIn, c.life) << c.body;
      EXPECT_EQ(r->AccessToken, c.body.find("access_token") != std::string::npos ? "a" : "") << c.body;
    } else {
      EXPECT_EQ(r.error().message, c.message) << c.body;
      EXPECT_EQ(r.error().temporary, c.temporary) << c.body;
    }
  }
}

TEST(ChatAnswers, PagesAndLookupsFromTheirBodies) {
  struct Case {
    std::string body;
    bool ok;
    // A number out of range is clamped (-5 gives 2 s, 1e308 gives 30 s) and a missing one gives 2
    // s, but the string "5" makes the whole page an error.
    base::Duration wait;
    // In the first body one item is a text message; the super chat and the empty object both count
    // as skipped, hence 1 and 2.
    std::size_t messages, skipped;
  } cases[] = {
      {R"({"pollingIntervalMillis": 5071, "nextPageToken": "t", "items": [
           {"snippet": {"type": "textMessageEvent", "textMessageDetails": {"messageText": "hi"}}},
           {"snippet": {"type": "superChatEvent"}}, {}]})",
       true, 5071ms, 1, 2},
      {R"({"pollingIntervalMillis": 1e308})", true, 30s, 0, 0},
      {R"({"pollingIntervalMillis": -5})", true, 2s, 0, 0},
      {R"({})", true, 2s, 0, 0},
      {R"({"pollingIntervalMillis": "5"})", false, {}, 0, 0},
      {R"({"items": {"a": 1}})", false, {}, 0, 0},
      {R"([1])", false, {}, 0, 0},
      {"", false, {}, 0, 0},
  };
  for (const auto& c : cases) {
    const auto page = chat::pageFromAnswer(c.body);
    ASSERT_EQ(page.ok(), c.ok) << c.body;
    if (!c.ok) {
      // rfind from position 0 matches only at the start, so the detail in the parentheses is left
      // open.
      EXPECT_EQ(page.error().message.rfind("YouTube API liveChat/messages: unexpected answer (", 0), 0u)
          << page.error().message;
      continue;
    }
    EXPECT_EQ(page->wait, c.wait) << c.body;
    EXPECT_EQ(page->messages.size(), c.messages) << c.body;
    EXPECT_EQ(page->skippedOtherTypes, c.skipped) << c.body;
  }

  const std::string video = "dQw4w9WgXcQ";
  // Three outcomes are told apart: an ID when the chat is open, an empty string when the video has
  // streaming details but no active chat, and an error when there is no such video or it has no
  // streaming details.
  EXPECT_EQ(*chat::liveChatFromAnswer(R"({"items": [{"liveStreamingDetails": {"activeLiveChatId": "C1"}}]})", video),
            "C1");
  EXPECT_EQ(*chat::liveChatFromAnswer(R"({"items": [{"liveStreamingDetails": {}}]})", video), "");
  EXPECT_EQ(chat::liveChatFromAnswer(R"({"items": []})", video).error().message,
            "no YouTube video with ID \"dQw4w9WgXcQ\" (an unlisted video works, a private one doesn't)");
  EXPECT_EQ(chat::liveChatFromAnswer(R"({"items": [{}]})", video).error().message,
            "video \"dQw4w9WgXcQ\" isn't a live stream");
  EXPECT_EQ(chat::liveChatFromAnswer("not json", video).error().message.rfind("YouTube API videos: unexpected answer", 0),
            0u);
}

}  // namespace
