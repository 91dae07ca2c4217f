/*
 * Checks how text reaches the viewers' chat, from the daily allowance and the wording of a post up
 * to whole runs of the posting task against a fake YouTube. The run tests share a fixture that
 * joins poster, queue, budget and fake clock into one task; runPoster then works on a thread or in
 * place, and the test reads what the fake received and what was logged. Lines handed to the task
 * go out first, text from the queue afterwards. Threaded tests poll for a visible effect with a
 * time limit, then stop or join the run before they check the outcome.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "base/clock.h"
#include "chat/poster.h"
#include "chat/reader.h"
#include "fakes/fake_youtube.h"
#include "fakes/log_capture.h"
#include "game/broadcast/viewer_chat.h"

using namespace std::chrono_literals;

namespace {

const std::string kChat = "Cg0KC2RRdzR3OVdnWGNRKicKGFVDX";
using SysTime = std::chrono::system_clock::time_point;

// Builds a UTC wall time from calendar parts, so the cases don't depend on the machine's time
// zone.
SysTime utc(int y, unsigned m, unsigned d, int h, int min = 0) {
  const std::chrono::sys_days day = std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d};
  return SysTime(day) + std::chrono::hours(h) + std::chrono::minutes(min);
}

TEST(PostBudget, SixtyPostsAPostingDayThatTurnsAtEightUTC) {
  // One minute either side of the turn, then a case across New Year: 03:00 on 1 January is before
  // eight, so it still counts for 31 December of the old year.
  const std::pair<SysTime, std::string> days[] = {
      {utc(2026, 12, 16, 7, 59), "2026-12-15"},
      {utc(2026, 12, 16, 8, 0), "2026-12-16"},
      {utc(2027, 1, 1, 3), "2026-12-31"},
  };
  for (const auto& [t, want] : days) EXPECT_EQ(game::postingDay(t), want);

  game::PostBudget budget;
  int allowed = 0;
  // The 61 requests all fall between 9:00 and 9:59, as i % 60 brings the last one back to minute
  // 0. They share one posting day, so just the last is refused.
  for (int i = 0; i < 61; ++i) allowed += budget.take(utc(2026, 12, 16, 9, i % 60)) ? 1 : 0;
  EXPECT_EQ(allowed, 60);
  // At 7:59 the next morning the spent day still applies; a minute later a new one begins and the
  // count starts afresh.
  EXPECT_FALSE(budget.take(utc(2026, 12, 17, 7, 59)));
  EXPECT_TRUE(budget.take(utc(2026, 12, 17, 8, 0)));
}

TEST(PostBudget, TwoPostersShareOneBudget) {
  // After a quick off and on, an old posting task may still post beside the new one.
  game::PostBudget budget;
  // Atomic because both threads add to it. Together they ask 400 times, far more than the 60
  // allowed, so a take that let two threads through on one count could push the total above 60.
  std::atomic<int> allowed{0};
  auto poster = [&] {
    for (int i = 0; i < 200; ++i) allowed += budget.take(utc(2026, 12, 16, 12)) ? 1 : 0;
  };
  std::thread a(poster), b(poster);
  a.join();
  b.join();
  EXPECT_EQ(allowed.load(), 60);
}

// A second name goes in brackets after the first, and an empty one leaves no brackets behind.
// Without a speaker the text stands alone, with no leading colon.
TEST(ChatPostText, WhoSpeaks) {
  EXPECT_EQ(game::chatPostText("Predator Blue", "", true, "lunch!"), "Predator Blue: lunch!");
  EXPECT_EQ(game::chatPostText("", "", false, "A storm."), "A storm.");
  EXPECT_EQ(game::chatPostText("Swimlet Info", "Lineage 4", false, "hi"), "Swimlet Info (Lineage 4): hi");
  EXPECT_EQ(game::chatPostText("Pip", "Reeds", false, "hi"), "Pip (Reeds): hi");
}

// Holds what a posting run needs. Budget, queue and poster outlive a single run, so a test can run
// the task twice and see what carries over.
struct PosterRun : ::testing::Test {
  fakes::FakeYouTube yt;
  base::FakeClock clock;
  std::shared_ptr<chat::Poster> poster;
  std::shared_ptr<game::PostQueue> queue = std::make_shared<game::PostQueue>(game::kPostQueueCapacity);
  game::PostBudget budget;
  // Fixed at noon, so however far the fake clock moves, the budget sees one posting day.
  SysTime wall = utc(2026, 12, 16, 12);
  // Guards takes, which the posting thread fills while the test's own thread may be running.
  std::mutex mu;
  std::vector<base::TimePoint> takes;  // when the task asked the budget, just before each post

  void SetUp() override {
    yt.addChat(kChat);
    yt.addRefreshToken("1//stored-refresh");
    chat::OAuthConfig oauth{"test-client.apps.example", "test-client-secret", yt.authURL(), yt.tokenURL()};
    poster = std::make_shared<chat::Poster>(oauth, "1//stored-refresh", yt.baseURL(), &clock);
  }
  game::PosterTask task(std::vector<std::string> lines) {
    // The task asks this callback for the wall time before a post. Noting the fake clock's time
    // there lets a test measure the gaps between posts without waiting for them in real time.
    return game::PosterTask{poster, [] { return kChat; }, queue, std::move(lines), &budget, &clock,
                            [this] {
                              std::lock_guard lock(mu);
                              takes.push_back(clock.now());
                              return wall;
                            }};
  }
  // Runs the posting task until it has made `posts` posts (or ended), then stops it.
  void runUntil(std::vector<std::string> lines, std::size_t posts) {
    std::stop_source stop;
    std::atomic<bool> ended{false};
    // The thread uses stop and ended by reference, so they are declared before it: the jthread is
    // destroyed first and joins while both still exist. That join also means the run is over when
    // runUntil returns.
    std::jthread t([&, lines] {
      game::runPoster(chat::Scope(stop.get_token()), task(lines));
      ended = true;
    });
    // Waits at most 2000 times 5 ms, ten seconds, so a run that never posts fails the later checks
    // instead of hanging. A run that ends early stops the wait too.
    for (int i = 0; i < 2000 && !ended && yt.posts().size() < posts; ++i) std::this_thread::sleep_for(5ms);
    stop.request_stop();
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& p : yt.posts()) out.push_back(p.text);
    return out;
  }
};

TEST_F(PosterRun, ChatLinesAtOnceThenTheNewestTextAMinuteAfterTheLastPost) {
  // All three are queued before the run begins, so the task finds them waiting together and must
  // choose the newest.
  queue->offer("first");
  queue->offer("second");
  queue->offer("third");
  runUntil({"hello", "commands"}, 3);
  EXPECT_EQ(texts(), (std::vector<std::string>{"hello", "commands", "third"}));
  std::lock_guard lock(mu);
  // Must hold before the indexing below; a shorter list would be read past its end.
  ASSERT_GE(takes.size(), 3u);
  EXPECT_LT(takes[1] - takes[0], 1s) << "the chat lines go one right after the other";
  // The minute counts from the second chat line, the last post made, and is fake time: the real
  // wait in runUntil is limited to ten seconds.
  EXPECT_GE(takes[2] - takes[1], 60s);
  EXPECT_LT(takes[2] - takes[1], 61s);
  EXPECT_EQ(budget.count(), 3);
}

TEST_F(PosterRun, A401GetsOneRefreshAndOneRetry) {
  fakes::LogCapture log;
  std::stop_source stop;
  std::jthread t([&] { game::runPoster(chat::Scope(stop.get_token()), task({"one"})); });
  // The first post must be through before the tokens are revoked. Then the poster holds a token
  // that has worked, and the next post is the one that meets the 401.
  for (int i = 0; i < 2000 && yt.posts().empty(); ++i) std::this_thread::sleep_for(5ms);
  yt.revokeAccessTokens();
  queue->offer("two");
  for (int i = 0; i < 2000 && yt.posts().size() < 2; ++i) std::this_thread::sleep_for(5ms);
  stop.request_stop();
  t.join();
  EXPECT_EQ(texts(), (std::vector<std::string>{"one", "two"}));
  // One grant for the first post and one after the 401; a third entry would mean a needless
  // refresh.
  EXPECT_EQ(yt.tokenGrants(), (std::vector<std::string>{"refresh_token", "refresh_token"}));
  EXPECT_EQ(log.count("off until"), 0);
}

TEST_F(PosterRun, ASecond401OrARefusedRefreshEndsPosting) {
  fakes::LogCapture log;
  // Two refusals are needed: the first is answered by a refresh, and the second meets the retry.
  // With one alone, the post would go through.
  yt.failNextPosts({{401, "authError", "Invalid Credentials"}, {401, "authError", "Invalid Credentials"}});
  std::stop_source stop;
  game::runPoster(chat::Scope(stop.get_token()), task({"one", "two"}));  // ends by itself
  EXPECT_TRUE(yt.posts().empty());
  EXPECT_EQ(log.count("Chat posting: YouTube API liveChatMessages.insert: Invalid Credentials (off until the next time you go live)"), 1);

  // Now the post gets a 401 because its token is gone, and the refresh that should mend it is
  // refused as well. The log count below is for both runs, hence 2.
  yt.revokeAccessTokens();
  yt.failNextTokenRequests({{400, "invalid_grant", "Token has been expired or revoked."}});
  game::runPoster(chat::Scope(stop.get_token()), task({"three"}));
  EXPECT_TRUE(yt.posts().empty());
  EXPECT_EQ(log.count("(off until the next time you go live)"), 2);
}

TEST_F(PosterRun, SecretsTheServiceEchoesAreMaskedInTheLog) {
  fakes::LogCapture log;
  // A refused post whose message quotes the access token it was sent with.
  std::stop_source stop;
  std::jthread t([&] { game::runPoster(chat::Scope(stop.get_token()), task({"one"})); });
  for (int i = 0; i < 2000 && yt.posts().empty(); ++i) std::this_thread::sleep_for(5ms);
  ASSERT_EQ(yt.issuedAccessTokens().size(), 1u);
  const std::string access = yt.issuedAccessTokens()[0];
  // A 403 ends posting without the refresh a 401 gets. The message is built from the token really
  // issued, so the mask is tested on a value the poster uses.
  yt.failNextPosts({{403, "forbidden", "token " + access + " may not post here"}});
  queue->offer("two");
  for (int i = 0; i < 2000 && !log.contains("(off until"); ++i) std::this_thread::sleep_for(5ms);
  // No stop is requested: the refusal itself ends the run.
  t.join();
  // A refused refresh whose description echoes the refresh token and the client secret.
  chat::OAuthConfig oauth{"test-client.apps.example", "test-client-secret", yt.authURL(), yt.tokenURL()};
  // A new poster holds no access token yet, so it must ask for one first and meets the refused
  // token request before any post.
  poster = std::make_shared<chat::Poster>(oauth, "1//stored-refresh", yt.baseURL(), &clock);
  yt.failNextTokenRequests({{400, "invalid_grant", "Bad refresh_token=1//stored-refresh for test-client-secret"}});
  game::runPoster(chat::Scope(stop.get_token()), task({"three"}));  // ends by itself

  EXPECT_EQ(log.count("Chat posting: YouTube API liveChatMessages.insert: token **** may not post here (off until"), 1)
      << log.all();
  EXPECT_EQ(log.count("Chat posting: YouTube API token: Bad refresh_token=**** for **** (off until"), 1) << log.all();
  for (const std::string& secret : {access, std::string("1//stored-refresh"), std::string("test-client-secret")})
    EXPECT_FALSE(log.contains(secret)) << secret;
}

TEST_F(PosterRun, TheSixtyFirstPostOfADayIsRefused) {
  fakes::LogCapture log;
  // Uses up 59 of the 60, so "a" takes the last one while "b" and "c" are refused, each with its
  // own log line.
  for (int i = 0; i < 59; ++i) ASSERT_TRUE(budget.take(wall));
  std::stop_source stop;
  std::jthread t([&] { game::runPoster(chat::Scope(stop.get_token()), task({"a", "b", "c"})); });
  for (int i = 0; i < 2000 && log.count("today's posts are used up") < 2; ++i) std::this_thread::sleep_for(5ms);
  stop.request_stop();
  t.join();
  EXPECT_EQ(texts(), std::vector<std::string>{"a"});
  EXPECT_EQ(log.count("Chat posting: today's posts are used up"), 2);
}

TEST(ViewerChatRuns, AQuickOffAndOnKeepsTheChatForTheNewRun) {
  // Off and on again within one slow poll: the old run ends after the new one has found the
  // chat. The new run's poster must still see the open chat and post its lines.
  fakes::FakeYouTube yt;
  // The client follows a video, so each run looks the chat up before it sets it as open.
  yt.addChat(kChat);
  // The video id leads to the chat id, and the client below is given the video.
  yt.addVideo("dQw4w9WgXcQ", true, kChat);
  yt.addRefreshToken("1//stored-refresh");
  yt.setPollDelayMs(1500);
  game::ViewerChat chat;
  chat.useClient(std::make_shared<chat::Client>("test-api-key", "dQw4w9WgXcQ", yt.baseURL()));
  chat::OAuthConfig oauth{"test-client.apps.example", "test-client-secret", yt.authURL(), yt.tokenURL()};
  chat.usePoster(std::make_shared<chat::Poster>(oauth, "1//stored-refresh", yt.baseURL()));
  // The first run gets no lines to post, so the single post expected at the end can come from the
  // second run alone.
  chat.start(base::systemClock().now(), {});
  // The first run must have got as far as polling before it is stopped, or there would be no old
  // run left to end late.
  for (int i = 0; i < 1000 && yt.pollCount() == 0; ++i) std::this_thread::sleep_for(5ms);
  chat.stop();
  chat.start(base::systemClock().now(), {"hello again"});
  for (int i = 0; i < 3000 && yt.posts().empty(); ++i) std::this_thread::sleep_for(5ms);
  ASSERT_EQ(yt.posts().size(), 1u);
  EXPECT_EQ(yt.posts()[0].text, "hello again");
  chat.shutdown();
}

}  // namespace
