/*
 * Connects a live broadcast to its YouTube chat: one background task reads viewers' messages into
 * a bounded queue, another posts texts back. enable makes the client, enablePosting then adds the
 * poster, and start launches a Run that holds the threads, their stop source and a count of tasks
 * still going. stop signals the Run and parks it in stopped_, where releaseFinished frees it once
 * the count is 0. The tasks use messages_, budget and the clock of this object, so shutdown must
 * join them before it goes away.
 */
#include "game/broadcast/viewer_chat.h"

#include <fmt/printf.h>

#include <ctime>

#include "base/log.h"
#include "base/text.h"
#include "base/value_text.h"
#include "chat/login_run.h"
#include "game/files/data_dir.h"

namespace game {

using namespace std::chrono_literals;

namespace {

// How often the posting task looks at its queue while it waits for a text.
constexpr base::Duration kQueueLook = 200ms;

// An exception that leaves a thread's function ends the whole program, so both tasks run inside
// this. Catching here also lets the caller reach its fetch_sub, without which the run would keep
// counting as unfinished.
template <class Fn>
void guarded(const char* what, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    base::logf("%s failed: %s", what, base::escapeControl(e.what()));
  } catch (...) {
    base::logf("%s failed", what);
  }
}

}  // namespace

std::string postingDay(std::chrono::system_clock::time_point t) {
  const std::time_t secs = std::chrono::system_clock::to_time_t(t - 8h);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  return fmt::format("{:04d}-{:02d}-{:02d}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

bool PostBudget::take(std::chrono::system_clock::time_point now) {
  const std::string day = postingDay(now);
  std::lock_guard lock(mu_);
  // day_ starts empty, so the first call also lands here. Only a call to take resets the count:
  // until then count() goes on giving the old day's number.
  if (day != day_) {
    day_ = day;
    count_ = 0;
  }
  if (count_ >= kPostsPerDay) return false;
  ++count_;
  return true;
}

int PostBudget::count() const {
  std::lock_guard lock(mu_);
  return count_;
}

std::string chatPostText(const std::string& speaker, const std::string& family, bool isPredator, const std::string& line) {
  if (speaker.empty()) return line;
  if (isPredator || family.empty()) return speaker + ": " + line;
  return speaker + " (" + family + "): " + line;
}

void runPoster(const chat::Scope& scope, const PosterTask& task) {
  base::Clock& clock = *task.clock;
  std::string chatID;
  for (;;) {
    chatID = task.liveChatID();
    if (!chatID.empty()) break;
    if (!scope.sleep(clock, kOpenChatCheck)) return;
  }

  // Posts one text; true when posting must end.
  auto postOne = [&](const std::string& text) {
    // The budget is charged before the post is tried, so a failed post still uses one of the 60,
    // while the retry after a 401 uses no second one. Returning false drops this text but keeps
    // the task going.
    if (!task.budget->take(task.wallNow())) {
      base::logLine("Chat posting: today's posts are used up");
      return false;
    }
    // The open chat may have changed since the last post; an empty answer keeps the ID already
    // known.
    if (std::string open = task.liveChatID(); !open.empty()) chatID = std::move(open);
    int status = 0;
    base::Status st = task.poster->Post(scope, chatID, text, &status);
    if (st) return false;
    // A stop can make Post fail too, so it is ruled out before the error is read as a refusal.
    if (scope.done()) return true;
    if (status == 401) {
      // The access token was refused (expired early, or revoked): the poster dropped it, so
      // this try fetches a new one. Only a second refusal ends posting.
      st = task.poster->Post(scope, chatID, text, &status);
      if (st) return false;
      if (scope.done()) return true;
    }
    if (chat::Temporary(st.error())) {
      base::logf("Chat posting: %s (pausing %s)", st.error().message, base::durationText(kPostPause));
      return !scope.sleep(clock, kPostPause);
    }
    base::logf("Chat posting: %s (off until the next time you go live)", st.error().message);
    return true;
  };

  for (const auto& line : task.chatLines)
    if (postOne(line)) return;
  for (;;) {
    // The gap runs from here, after the last post has finished. A text that arrives 20 s later
    // waits 40 s more; one that arrives after 90 s goes out at once.
    const base::TimePoint mark = clock.now();
    std::optional<std::string> pending;
    while (!(pending = task.queue->poll()))
      if (!scope.sleep(clock, kQueueLook)) return;
    for (;;) {
      while (auto newer = task.queue->poll()) pending = std::move(newer);
      const base::Duration left = kPostGap - (clock.now() - mark);
      if (left <= base::Duration::zero()) break;
      // Short sleeps keep the queue drained during the wait, so its 8 places do not fill with old
      // texts and shut out the newest.
      if (!scope.sleep(clock, std::min(left, kQueueLook))) return;
    }
    if (postOne(*pending)) return;
  }
}

ViewerChat::ViewerChat() = default;
ViewerChat::~ViewerChat() { shutdown(); }

base::Status ViewerChat::enable(bool streaming, const base::EnvLookup& env) {
  auto [cfg, st] = chat::ConfigFromEnv(env);
  if (!streaming) {
    if (cfg || !st) base::logLine("Chat: off (viewer commands only run with -stream)");
    return {};
  }
  if (!st) return st;
  if (!cfg) {
    base::logLine("Chat: off (set YOUTUBE_CHAT and YOUTUBE_API_KEY for viewer commands)");
    return {};
  }
  auto client = chat::New(cfg->APIKey, cfg->Chat, cfg->BaseURL);
  if (base::Status check = client->Check(chat::Scope::withTimeout(20s)); !check) {
    if (!chat::Temporary(check.error())) return check;
    base::logf("Chat: can't check YouTube right now (%s). The game runs; chat is tried again when you go live",
               check.error().message);
  } else {
    base::logLine("Chat: key and video OK. Viewer commands start when you go live (Cmd/Ctrl+Y)");
  }
  client_ = std::move(client);
  return {};
}

void ViewerChat::useClient(std::shared_ptr<chat::Client> client) { client_ = std::move(client); }

void ViewerChat::enablePosting(bool streaming, const base::EnvLookup& env, chat::CredentialStore* store) {
  if (!streaming || !client_) return;
  auto oauth = chat::youtubeOAuth(env);
  auto legacy = dataPath("youtube-token.json");
  if (!oauth || !legacy) {
    base::logLine("Chat posting: off (set YOUTUBE_CLIENT_ID and YOUTUBE_CLIENT_SECRET, then run ./rozirozu -youtube-login)");
    return;
  }
  chat::SecretServiceStore secrets;
  const std::string token = chat::storedRefreshToken(store ? *store : secrets, legacy->string());
  if (token.empty()) {
    base::logLine("Chat posting: off (not signed in: run ./rozirozu -youtube-login)");
    return;
  }
  poster_ = chat::NewPoster(*oauth, token);
  base::logLine("Chat posting: on while live (at most one post a minute)");
}

void ViewerChat::start(base::TimePoint now, std::vector<std::string> chatLines) {
  if (!client_ || current_) return;
  auto run = std::make_unique<Run>();
  started_ = now;
  base::logLine("Chat: starting");
  releaseFinished();
  const std::stop_token token = run->stop.get_token();
  std::atomic<int>* running = &run->running;
  // Set before either thread exists: a task that ended early would otherwise subtract first and
  // have its change overwritten.
  running->store(poster_ ? 2 : 1);
  // The plain pointer to the counter stays valid because the Run lives on the heap, while current_
  // and stopped_ only pass its unique_ptr around.
  run->reader = std::jthread([client = client_, queue = &messages_, token, running] {
    guarded("Chat: reading", [&] { client->Run(chat::Scope(token), *queue); });
    running->fetch_sub(1);
  });
  if (poster_) {
    run->posts = std::make_shared<PostQueue>(kPostQueueCapacity);
    PosterTask task{poster_, [client = client_] { return client->LiveChatID(); }, run->posts, std::move(chatLines),
                    &budget, clock, wallNow};
    run->poster = std::jthread([task = std::move(task), token, running] {
      guarded("Chat posting", [&] { runPoster(chat::Scope(token), task); });
      running->fetch_sub(1);
    });
  }
  current_ = std::move(run);
}

void ViewerChat::stop() {
  if (!current_) return;
  current_->stop.request_stop();
  // This drops only the run's own share of the queue; the posting task holds another in its
  // PosterTask, so it can go on polling until it sees the stop.
  current_->posts.reset();
  stopped_.push_back(std::move(current_));
  releaseFinished();
  base::logLine("Chat: stopped");
}

void ViewerChat::releaseFinished() {
  // A finished task's thread is joined at once; until it is, its stack stays mapped.
  std::erase_if(stopped_, [](const std::unique_ptr<Run>& r) { return r->running.load() == 0; });
}

void ViewerChat::shutdown() {
  stop();
  // The tasks watch the Run's stop source, not the one inside each jthread, so the joins below
  // rely on this source having been signalled. Repeating the request is harmless.
  for (auto& r : stopped_) r->stop.request_stop();
  stopped_.clear();  // joins each task
}

void ViewerChat::queuePost(std::string text) {
  if (current_ && current_->posts) current_->posts->offer(std::move(text));
}

}  // namespace game
