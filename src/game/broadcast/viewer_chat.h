#pragma once
// The live chat of a broadcast, seen from the game: the reader of viewers' messages (started
// when the broadcast goes live, stopped when it goes off air) and the poster that writes the
// stream's chat lines and the narration's big moments back into the chat, at most one post a
// minute and 60 per posting day.
//
// Both run in background tasks that share one stop source per going-live; the game meets them
// only through two bounded queues (messages in, texts out) that never block. Going off air
// never waits for them; shutdown does.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/bounded_queue.h"
#include "base/clock.h"
#include "base/env.h"
#include "base/result.h"
#include "chat/credential_store.h"
#include "chat/poster.h"
#include "chat/reader.h"
#include "chat/scope.h"
#include "game/broadcast/commands.h"

namespace game {

using WallClock = std::function<std::chrono::system_clock::time_point()>;

inline constexpr int kPostsPerDay = 60;
inline constexpr std::size_t kPostQueueCapacity = 8;
// Viewers' messages handled in one update tick at most (a flood of a hundred takes ten ticks).
inline constexpr std::size_t kChatMessagesPerTick = 10;
inline constexpr base::Duration kPostGap = std::chrono::seconds(60);
inline constexpr base::Duration kPostPause = std::chrono::minutes(30);
inline constexpr base::Duration kOpenChatCheck = std::chrono::seconds(5);
using PostQueue = base::BoundedQueue<std::string>;

// The posting day of a moment: its date in UTC 8 hours earlier ("2026-12-16"), so that it
// turns over when the service's daily quota does.
std::string postingDay(std::chrono::system_clock::time_point t);

// Posts made on the current posting day. Safe to share between tasks: after a quick off and on
// the old posting task may still be finishing while the new one posts.
class PostBudget {
 public:
  // Whether one more post is allowed at `now`; counts it if so.
  bool take(std::chrono::system_clock::time_point now);
  int count() const;

 private:
  mutable std::mutex mu_;  // guards day_, count_
  std::string day_;
  int count_ = 0;
};

// What the posting task needs.
struct PosterTask {
  std::shared_ptr<chat::Poster> poster;
  std::function<std::string()> liveChatID;  // the open chat, or empty while it is not open yet
  std::shared_ptr<PostQueue> queue;
  std::vector<std::string> chatLines;       // posted first, one right after the other
  PostBudget* budget = nullptr;
  base::Clock* clock = nullptr;             // waits and the minute between posts
  WallClock wallNow;                        // the posting day
};
// The posting task: waits for the open chat, posts the chat lines, then at most one text a
// minute, the newest pending. A 401 gets one token refresh and one retry; a second failure of
// that kind, or a refused refresh, ends posting until the next going-live. Temporary errors
// pause posting for 30 minutes; texts that meet the pause or a spent budget are dropped.
void runPoster(const chat::Scope& scope, const PosterTask& task);

// The text posted for a spoken narration line: "Predator Blue: line", the narrator's line as it
// is, or "Name (Family): line" for a creature.
std::string chatPostText(const std::string& speaker, const std::string& family, bool isPredator, const std::string& line);

class ViewerChat {
 public:
  ViewerChat();
  ~ViewerChat();
  ViewerChat(const ViewerChat&) = delete;
  ViewerChat& operator=(const ViewerChat&) = delete;

  // At start: reads YOUTUBE_CHAT and YOUTUBE_API_KEY and, when streaming, checks them with the
  // service (a 20-second limit). Errors are given only when streaming and not temporary.
  base::Status enable(bool streaming, const base::EnvLookup& env = base::processEnv);
  // At start, after enable: posting is on when streaming, the chat is set up, the OAuth client
  // is configured and a sign-in is stored (credential store, else the older token file).
  void enablePosting(bool streaming, const base::EnvLookup& env = base::processEnv, chat::CredentialStore* store = nullptr);
  // Tests: a client and poster made elsewhere.
  void useClient(std::shared_ptr<chat::Client> client);
  void usePoster(std::shared_ptr<chat::Poster> poster) { poster_ = std::move(poster); }

  bool configured() const { return client_ != nullptr; }
  bool posting() const { return poster_ != nullptr; }
  // Starts reading (and posting) when set up and not reading; the chat lines are posted first.
  void start(base::TimePoint now, std::vector<std::string> chatLines);
  // Stops reading and posting without waiting; the post queue goes.
  void stop();
  // Runs stopped whose tasks have not ended yet (a stopped run is released once they have).
  std::size_t stoppedRuns() const { return stopped_.size(); }
  // Waits for every task, current and stopped.
  void shutdown();
  bool reading() const { return current_ != nullptr; }
  base::TimePoint startedAt() const { return started_; }

  // The messages waiting now, the oldest first, at most `most` of them: the rest wait for the
  // next tick, so that a flood of commands is spread over ticks instead of stalling one.
  std::vector<chat::Message> take(std::size_t most) {
    std::vector<chat::Message> out;
    while (out.size() < most) {
      auto m = messages_.poll();
      if (!m) break;
      out.push_back(std::move(*m));
    }
    return out;
  }
  // The queue the reader fills (tests offer to it as the reader would).
  chat::MessageQueue& messages() { return messages_; }
  // Offers a text to the poster; nothing when not posting or the queue is full.
  void queuePost(std::string text);

  PostBudget budget;
  // Viewers' command cooldowns; they survive going off air and live again.
  CommandCooldowns cooldowns;
  base::Clock* clock = &base::systemClock();
  WallClock wallNow = [] { return std::chrono::system_clock::now(); };

 private:
  struct Run {
    std::stop_source stop;
    std::shared_ptr<PostQueue> posts;
    std::atomic<int> running{0};  // tasks of the run that have not ended yet
    std::jthread reader, poster;
  };
  // Joins and releases the stopped runs whose tasks have all ended.
  void releaseFinished();

  std::shared_ptr<chat::Client> client_;
  std::shared_ptr<chat::Poster> poster_;
  chat::MessageQueue messages_{chat::kMessageQueueCapacity};
  std::unique_ptr<Run> current_;
  std::vector<std::unique_ptr<Run>> stopped_;
  base::TimePoint started_{};
};

}  // namespace game
