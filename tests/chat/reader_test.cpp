#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "chat/api_error.h"
#include "chat/http.h"
#include "chat/reader.h"
#include "fakes/fake_youtube.h"
#include "fakes/log_capture.h"
#include "fakes/process_util.h"
#include "fakes/recording_clock.h"

using namespace std::chrono_literals;

namespace {

const std::string kKey = "test-api-key";
const std::string kVideo = "dQw4w9WgXcQ";
const std::string kChat = "Cg0KC2RRdzR3OVdnWGNRKicKGFVDX";

fakes::ChatItem text(std::string who, std::string t) { return {"textMessageEvent", "UC" + who, who, std::move(t)}; }

template <class F>
bool waitUntil(F cond, std::chrono::milliseconds timeout = 10s) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!cond()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// Runs a client's Run on its own task until stopped.
struct Reading {
  chat::MessageQueue queue;
  std::jthread task;
  Reading(chat::Client& client, std::size_t capacity = chat::kMessageQueueCapacity) : queue(capacity) {
    task = std::jthread([&client, this](std::stop_token stop) { client.Run(chat::Scope(stop), queue); });
  }
  void stop() {
    task.request_stop();
    task.join();
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (auto& m : queue.drain()) out.push_back(m.Text);
    return out;
  }
};

TEST(ChatConfig, FromEnvironment) {
  auto env = [](std::map<std::string, std::string> m) {
    return [m](std::string_view n) {
      auto it = m.find(std::string(n));
      return it == m.end() ? std::string() : it->second;
    };
  };
  auto [none, ok] = chat::ConfigFromEnv(env({{"YOUTUBE_API_KEY", "k"}}));
  EXPECT_FALSE(none.has_value());
  EXPECT_TRUE(ok.ok());
  auto [missing, err] = chat::ConfigFromEnv(env({{"YOUTUBE_CHAT", kVideo}, {"YOUTUBE_API_KEY", "  "}}));
  EXPECT_FALSE(missing.has_value());
  EXPECT_EQ(err.message(),
            "YOUTUBE_CHAT is set but YOUTUBE_API_KEY isn't; create an API key for the YouTube Data API in Google Cloud");
  auto [cfg, st] = chat::ConfigFromEnv(env({{"YOUTUBE_CHAT", " " + kVideo + "\n"}, {"YOUTUBE_API_KEY", "\tk1 "}}));
  ASSERT_TRUE(cfg.has_value());
  EXPECT_TRUE(st.ok());
  EXPECT_EQ(cfg->Chat, kVideo);
  EXPECT_EQ(cfg->APIKey, "k1");
  EXPECT_EQ(cfg->BaseURL, "https://www.googleapis.com/youtube/v3");
}

TEST(ChatReader, VideoIDFromWhatTheUserGave) {
  const std::pair<std::string, std::string> cases[] = {
      {kVideo, kVideo},
      {"https://www.youtube.com/watch?v=" + kVideo + "&t=42s", kVideo},
      {"https://www.youtube.com/watch?feature=share&v=" + kVideo, kVideo},
      {"https://www.youtube.com/live/" + kVideo + "?si=abc", kVideo},
      {"https://youtu.be/" + kVideo, kVideo},
      {"https://youtu.be/" + kVideo + "/", kVideo},
      {"https://studio.youtube.com/video/" + kVideo + "/livestreaming", ""},
      {"dQw4w9WgXcQQ", ""},  // 12 characters: a live chat ID
      {kChat, ""},
      {"youtu.be/" + kVideo, ""},  // no scheme, so no host
      {"https://www.youtube.com/watch?v=short", ""},
      {"not a url at all", ""},
      {"", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(chat::videoID(in), want) << in;
  chat::Client byChat(kKey, kChat, "http://127.0.0.1:1/youtube/v3");
  EXPECT_EQ(byChat.chatIDGiven(), kChat);
  EXPECT_EQ(byChat.followedVideo(), "");
}

TEST(ChatReader, CheckTellsTemporaryFromPermanentErrors) {
  fakes::FakeYouTube yt;
  yt.addVideo(kVideo, true, kChat);
  chat::Client client(kKey, kVideo, yt.baseURL());
  struct Case {
    fakes::ServiceError e;
    std::string text;
    bool temporary;
  };
  const Case cases[] = {
      {{403, "quotaExceeded", "The request cannot be completed because you have exceeded your quota."},
       "YouTube API videos: The request cannot be completed because you have exceeded your quota.", true},
      {{429, "rateLimitExceeded", "Rate limit exceeded."}, "YouTube API videos: Rate limit exceeded.", true},
      {{500, "backendError", "Backend Error"}, "YouTube API videos: Backend Error", true},
      {{503, "", ""}, "YouTube API videos: Service Unavailable", true},
      {{403, "forbidden", "<b>Access</b> to this <a href=\"x\">video</a> is forbidden. "},
       "YouTube API videos: Access to this video is forbidden.", false},
      {{400, "keyInvalid", "Bad key."}, "YouTube API videos: Bad key.", false},
  };
  for (const auto& c : cases) {
    yt.failNextLookups({c.e});
    auto st = client.Check(chat::Scope());
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message, c.text);
    EXPECT_EQ(chat::Temporary(st.error()), c.temporary) << c.text;
  }
  EXPECT_TRUE(client.Check(chat::Scope()).ok());

  // A wrong key is a configuration fault.
  chat::Client wrongKey("other-key", kVideo, yt.baseURL());
  auto bad = wrongKey.Check(chat::Scope());
  EXPECT_EQ(bad.message(), "YouTube API videos: API key not valid. Please pass a valid API key.");
  EXPECT_FALSE(chat::Temporary(bad.error()));

  // Video lookups that find no broadcast.
  yt.addVideo("notLiveVid1", false, "");
  EXPECT_EQ(chat::Client(kKey, "notLiveVid1", yt.baseURL()).Check(chat::Scope()).message(),
            "video \"notLiveVid1\" isn't a live stream");
  EXPECT_EQ(chat::Client(kKey, "privateVid1", yt.baseURL()).Check(chat::Scope()).message(),
            "no YouTube video with ID \"privateVid1\" (an unlisted video works, a private one doesn't)");
  // A live chat ID is checked with one read.
  EXPECT_TRUE(chat::Client(kKey, kChat, yt.baseURL()).Check(chat::Scope()).ok());
  EXPECT_EQ(chat::Client(kKey, "NoSuchChatId", yt.baseURL()).Check(chat::Scope()).message(),
            "YouTube API liveChat/messages: The live chat that you are trying to retrieve cannot be found.");

  // Cancelled before the answer: not worth retrying; a network failure is.
  std::stop_source cancelled;
  cancelled.request_stop();
  auto c = client.Check(chat::Scope(cancelled.get_token()));
  EXPECT_NE(c.message().find("context canceled"), std::string::npos);
  EXPECT_FALSE(chat::Temporary(c.error()));
  auto net = chat::Client(kKey, kVideo, "http://127.0.0.1:" + std::to_string(fakes::freeLoopbackPort()) + "/youtube/v3")
                 .Check(chat::Scope());
  EXPECT_TRUE(chat::Temporary(net.error())) << net.message();
  EXPECT_TRUE(yt.violations().empty()) << yt.violations().front();
}

TEST(ChatReader, TheApiKeyNeverShowsInALoggedLine) {
  const std::string key = "AIza-Sy+K/ey=9";  // escaped in the query as AIza-Sy%2BK%2Fey%3D9
  const std::string escaped = chat::queryEscape(key);
  ASSERT_EQ(escaped, "AIza-Sy%2BK%2Fey%3D9");
  fakes::LogCapture log;
  fakes::RecordingClock clock;
  // Nobody answers on this port: every lookup fails with a network error naming the URL.
  chat::Client client(key, kVideo, "http://127.0.0.1:" + std::to_string(fakes::freeLoopbackPort()) + "/youtube/v3",
                      &clock);
  Reading r(client);
  ASSERT_TRUE(log.waitFor("still checking every 10s", 10s));
  ASSERT_TRUE(waitUntil([&] { return clock.sleeps().size() >= 3; }));
  r.stop();
  EXPECT_EQ(log.count("still checking"), 1);  // a lasting fault is logged once
  EXPECT_TRUE(log.contains("key=REDACTED")) << log.all();
  EXPECT_FALSE(log.contains(key));
  EXPECT_FALSE(log.contains(escaped));

  // Any other occurrence of the key, raw or escaped, is masked too; the kind of error stays.
  auto e = chat::redact(base::makeError("Get \"http://h/v?key=" + escaped + "\": echo " + key + " / " + escaped, true), key);
  EXPECT_EQ(e.message, "Get \"http://h/v?key=REDACTED\": echo REDACTED / REDACTED");
  EXPECT_TRUE(e.temporary);
}

TEST(ChatReader, FindsTheChatWaitingUntilItOpens) {
  fakes::FakeYouTube yt;
  yt.addVideo(kVideo, true, kChat, /*closedLookups=*/2);
  fakes::LogCapture log;
  fakes::RecordingClock clock;
  chat::Client client(kKey, "https://youtu.be/" + kVideo, yt.baseURL(), &clock);
  EXPECT_EQ(client.LiveChatID(), "");
  Reading r(client);
  ASSERT_TRUE(waitUntil([&] { return yt.pollCount() >= 2; }));
  EXPECT_EQ(client.LiveChatID(), kChat);
  r.stop();
  EXPECT_EQ(client.LiveChatID(), "");
  EXPECT_EQ(yt.lookupCount(), 3);
  EXPECT_EQ(log.count("Chat: waiting for the stream's chat to open (checking every 10s)"), 1);
  EXPECT_EQ(log.count("Chat: the stream's chat is open (live chat " + kChat + "); viewer commands are on"), 1);
  auto sleeps = clock.sleeps();
  ASSERT_GE(sleeps.size(), 2u);
  EXPECT_EQ(sleeps[0], 10s);
  EXPECT_EQ(sleeps[1], 10s);
  EXPECT_TRUE(yt.violations().empty()) << yt.violations().front();
}

TEST(ChatReader, HistoryIsSkippedAndNewMessagesArriveInOrder) {
  fakes::FakeYouTube yt;
  yt.addChat(kChat);
  yt.addMessages(kChat, {text("ann", "!food A1"), {"newSponsorEvent", "UCbob", "bob", ""}, text("cid", "!mud B2")});
  fakes::LogCapture log;
  fakes::RecordingClock clock;
  chat::Client client(kKey, kChat, yt.baseURL(), &clock);
  Reading r(client);
  ASSERT_TRUE(log.waitFor("Chat: reading live chat, checking every 2s (skipped 2 earlier messages)", 10s));
  yt.addMessages(kChat, {text("dee", "!swimlet"), {"superChatEvent", "UCeve", "eve", "!predator"}, text("fay", "hi")});
  ASSERT_TRUE(waitUntil([&] { return r.queue.size() >= 2; }));
  yt.addMessages(kChat, {text("gus", "!swarm"), text("dee", "!name Bo")});
  ASSERT_TRUE(waitUntil([&] { return r.queue.size() >= 4; }));
  ASSERT_TRUE(waitUntil([&] { return yt.pollCount() >= 6; }));
  r.stop();
  auto got = r.queue.drain();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].Text, "!swimlet");
  EXPECT_EQ(got[0].Author, "dee");
  EXPECT_EQ(got[0].AuthorID, "UCdee");
  EXPECT_EQ(got[1].Text, "hi");
  EXPECT_EQ(got[2].Text, "!swarm");
  EXPECT_EQ(got[3].Text, "!name Bo");
  const auto tokens = yt.pollPageTokens();
  EXPECT_EQ(tokens[0], "");
  EXPECT_EQ(tokens[1], "p3");
  EXPECT_TRUE(yt.violations().empty()) << yt.violations().front();
}

TEST(ChatReader, HistoryStaysSkippedWhenTheFirstReadsFail) {
  fakes::FakeYouTube yt;
  yt.addChat(kChat);
  yt.addMessages(kChat, {text("ann", "!food A1"), text("bob", "!predator")});
  yt.failNextPolls({{503, "backendError", "Backend Error"}, {500, "", ""}});
  fakes::LogCapture log;
  fakes::RecordingClock clock;
  chat::Client client(kKey, kChat, yt.baseURL(), &clock);
  Reading r(client);
  ASSERT_TRUE(log.waitFor("(skipped 2 earlier messages)", 10s));
  yt.addMessages(kChat, {text("cid", "!mud C3")});
  ASSERT_TRUE(waitUntil([&] { return r.queue.size() >= 1; }));
  ASSERT_TRUE(waitUntil([&] { return yt.pollCount() >= 6; }));
  r.stop();
  EXPECT_EQ(r.texts(), std::vector<std::string>{"!mud C3"});
  const auto tokens = yt.pollPageTokens();
  EXPECT_EQ(std::vector<std::string>(tokens.begin(), tokens.begin() + 4), (std::vector<std::string>{"", "", "", "p2"}));
  EXPECT_TRUE(log.contains("Chat: YouTube API liveChat/messages: Backend Error (retrying in 5s)"));
  EXPECT_TRUE(log.contains("Chat: YouTube API liveChat/messages: Internal Server Error (retrying in 10s)"));
}

TEST(ChatReader, PollsAtTheServicesPaceClampedTo2To30Seconds) {
  const std::pair<std::string, base::Duration> cases[] = {
      {"500", 2s}, {"120000", 30s}, {"7000", 7s}, {"2500", 2500ms}, {"-4", 2s}, {"1e12", 30s}};
  for (const auto& [millis, want] : cases) {
    fakes::FakeYouTube yt;
    yt.addChat(kChat);
    yt.setPollingInterval(millis);
    fakes::RecordingClock clock;
    chat::Client client(kKey, kChat, yt.baseURL(), &clock);
    Reading r(client);
    ASSERT_TRUE(waitUntil([&] { return clock.sleeps().size() >= 3; }));
    r.stop();
    for (auto d : clock.sleeps()) EXPECT_EQ(d, want) << millis;
  }
}

TEST(ChatReader, ErrorsBackOffUpToAMinuteAndResetAfterSuccess) {
  fakes::FakeYouTube yt;
  yt.addChat(kChat);
  yt.setPollingInterval("4000");
  const fakes::ServiceError busy{503, "backendError", "Backend Error"}, ok{0, "", ""};
  yt.failNextPolls({ok, busy, busy, busy, busy, busy, busy, busy, ok, ok, busy, ok});
  fakes::RecordingClock clock;
  chat::Client client(kKey, kChat, yt.baseURL(), &clock);
  Reading r(client);
  ASSERT_TRUE(waitUntil([&] { return clock.sleeps().size() >= 13; }));
  r.stop();
  auto sleeps = clock.sleeps();
  sleeps.resize(13);
  const std::vector<base::Duration> want = {4s, 5s, 10s, 20s, 40s, 60s, 60s, 60s, 4s, 4s, 5s, 4s, 4s};
  EXPECT_EQ(sleeps, want);
}

TEST(ChatReader, AFullQueueDropsMessagesWithoutWaiting) {
  fakes::FakeYouTube yt;
  yt.addChat(kChat);
  fakes::LogCapture log;
  fakes::RecordingClock clock;
  chat::Client client(kKey, kChat, yt.baseURL(), &clock);
  Reading r(client, 2);
  ASSERT_TRUE(log.waitFor("(skipped 0 earlier messages)", 10s));
  yt.addMessages(kChat, {text("a", "one"), text("b", "two"), text("c", "three"), text("d", "four \"4\"")});
  ASSERT_TRUE(log.waitFor("Chat: game is behind, dropped", 10s, 2));
  r.stop();
  EXPECT_EQ(r.texts(), (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(log.contains("Chat: game is behind, dropped \"three\""));
  EXPECT_TRUE(log.contains("Chat: game is behind, dropped \"four \\\"4\\\"\""));
}

TEST(ChatReader, AMalformedItemIsSkippedAndTheChatGoesOn) {
  fakes::FakeYouTube yt;
  yt.addChat(kChat);
  fakes::LogCapture log;
  fakes::RecordingClock clock;
  chat::Client client(kKey, kChat, yt.baseURL(), &clock);
  Reading r(client);
  ASSERT_TRUE(log.waitFor("(skipped 0 earlier messages)", 10s));
  auto raw = [](std::string json) {
    fakes::ChatItem item;
    item.rawJson = std::move(json);
    return item;
  };
  yt.addMessages(kChat,
                 {text("ann", "!food A1"),
                  // A name that is not a text, with a terminal's CSI (U+009B) and DEL in the item.
                  raw(R"({"snippet": {"type": "textMessageEvent", "textMessageDetails": {"messageText": "2J"}},
                          "authorDetails": {"channelId": "UCx", "displayName": 42}})"),
                  raw(R"("not an item")"),
                  raw(R"({"snippet": {"type": ["textMessageEvent"]}})"),
                  text("bob", "!mud B2")});
  ASSERT_TRUE(waitUntil([&] { return r.queue.size() >= 2; }));
  // The page token moved past the bad items, so later messages still arrive.
  yt.addMessages(kChat, {text("cid", "!swarm")});
  ASSERT_TRUE(waitUntil([&] { return r.queue.size() >= 3; }));
  ASSERT_TRUE(waitUntil([&] { return yt.pollCount() >= 6; }));
  r.stop();
  EXPECT_EQ(r.texts(), (std::vector<std::string>{"!food A1", "!mud B2", "!swarm"}));
  const auto tokens = yt.pollPageTokens();
  EXPECT_NE(std::find(tokens.begin(), tokens.end(), "p5"), tokens.end());
  // Each bad item is logged once, on one line, with its control characters escaped.
  EXPECT_EQ(log.count("Chat: skipped a malformed chat item"), 3) << log.all();
  EXPECT_TRUE(log.contains("Chat: skipped a malformed chat item (authorDetails.displayName: {"));
  EXPECT_TRUE(log.contains("(not an object: \"not an item\")"));
  EXPECT_TRUE(log.contains("(snippet.type: "));
  EXPECT_TRUE(log.contains("\\u009b2J\\x7f"));
  for (const auto& line : log.lines()) EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
  EXPECT_FALSE(log.contains("\xc2\x9b"));
  EXPECT_FALSE(log.contains("retrying"));
}

TEST(ChatReader, GarbledAnswersAreNotTemporary) {
  fakes::FakeYouTube yt;
  yt.addVideo(kVideo, true, kChat);
  // Answers that are not the service's documents: not worth retrying as they are.
  const std::pair<fakes::ServiceError, std::string> lookups[] = {
      {{200, "", "", "<html>Sorry, something went wrong</html>"}, "YouTube API videos: unexpected answer ("},
      {{200, "", "", "[1, 2, 3]"}, "YouTube API videos: unexpected answer (not an object)"},
      {{200, "", "", R"({"items": "none"})"}, "YouTube API videos: unexpected answer (items is not a list)"},
  };
  chat::Client byVideo(kKey, kVideo, yt.baseURL());
  for (const auto& [answer, text] : lookups) {
    yt.failNextLookups({answer});
    auto st = byVideo.Check(chat::Scope());
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.message().rfind(text, 0), 0u) << st.message();
    EXPECT_FALSE(chat::Temporary(st.error())) << st.message();
  }
  chat::Client byChat(kKey, kChat, yt.baseURL());
  yt.failNextPolls({{200, "", "", R"({"nextPageToken": 7})"}});
  auto st = byChat.Check(chat::Scope());
  EXPECT_EQ(st.message(), "YouTube API liveChat/messages: unexpected answer (nextPageToken)");
  EXPECT_FALSE(chat::Temporary(st.error()));
}

TEST(ChatReader, TheServicesTextIsEscapedBeforeItIsLogged) {
  fakes::FakeYouTube yt;
  yt.addVideo(kVideo, true, kChat);
  const std::string forged = "Access denied.\n2026/01/01 10:00:00 Chat: the stream's chat is open\x1b[2J\r";
  const std::string shown = "Access denied.\\n2026/01/01 10:00:00 Chat: the stream's chat is open\\x1b[2J";
  yt.failNextLookups({{403, "forbidden", forged}});
  chat::Client client(kKey, kVideo, yt.baseURL());
  auto st = client.Check(chat::Scope());
  EXPECT_EQ(st.message(), "YouTube API videos: " + shown);

  // The same text in the reader's log stays on its own line.
  fakes::LogCapture log;
  fakes::RecordingClock clock;
  chat::Client reading(kKey, kVideo, yt.baseURL(), &clock);
  yt.failNextLookups({{403, "forbidden", forged}});
  Reading r(reading);
  ASSERT_TRUE(waitUntil([&] { return yt.pollCount() >= 1; }));
  r.stop();
  EXPECT_TRUE(log.contains("Chat: YouTube API videos: " + shown + " (still checking every 10s)")) << log.all();
  for (const auto& line : log.lines()) EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
  EXPECT_EQ(log.count("Chat: the stream's chat is open"), 2);  // the forged text, and the real line
}

TEST(ChatReader, StoppingCutsAHangingRequestShort) {
  fakes::FakeYouTube yt;
  yt.addChat(kChat);
  yt.setPollDelayMs(6000);
  chat::Client client(kKey, kChat, yt.baseURL());
  Reading r(client);
  std::this_thread::sleep_for(300ms);
  const auto t0 = std::chrono::steady_clock::now();
  r.stop();
  // Waiting for the answer would take more than five seconds more.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);
  EXPECT_EQ(client.LiveChatID(), "");
}

}  // namespace
