#pragma once
// The live chat reader: finds the chat of a broadcast through the video service's Data API,
// waits until it opens, and polls it at the service's pace, offering new text messages to a
// queue that the game drains. It never blocks on the queue.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/bounded_queue.h"
#include "base/clock.h"
#include "base/env.h"
#include "base/json.h"
#include "base/log.h"
#include "base/result.h"
#include "chat/api_error.h"
#include "chat/scope.h"

namespace chat {

struct Config {
  std::string APIKey;
  std::string Chat;     // a video ID, a video URL or a live chat ID
  std::string BaseURL;  // the Data API base URL
};

// YOUTUBE_CHAT and YOUTUBE_API_KEY, trimmed. No YOUTUBE_CHAT: no configuration and no error.
std::pair<std::optional<Config>, base::Status> ConfigFromEnv(const base::EnvLookup& env = base::processEnv);

struct Message {
  std::string AuthorID;  // the author's channel ID
  std::string Author;    // display name
  std::string Text;
};

// The size of the game's message queue.
inline constexpr std::size_t kMessageQueueCapacity = 100;
using MessageQueue = base::BoundedQueue<Message>;

// The 11-character video ID in a text (the ID itself, a watch page, a live page or a short
// link), or empty.
std::string videoID(std::string_view s);

// One page of the chat.
struct Page {
  std::vector<Message> messages;  // text messages only, in order
  std::string nextPageToken;
  base::Duration wait{};          // the service's polling interval, clamped into 2 to 30 seconds
  std::size_t skippedOtherTypes = 0;
  // One line per item skipped because it was malformed: what was wrong, and the item (cut,
  // control characters escaped).
  std::vector<std::string> malformed;
};

// The answers of the two calls, read from their bodies: the live chat ID of a video lookup
// (empty while the video has no open chat) and one page of the chat. An answer out of shape is
// an error naming the call; the polling interval is clamped into 2 to 30 seconds.
base::Result<std::string> liveChatFromAnswer(std::string_view body, const std::string& videoID);
base::Result<Page> pageFromAnswer(std::string_view body);
// Reads one decoded page of "liveChat/messages". A malformed item is skipped and noted in
// `malformed`; only a malformed page (token, interval or item list) is an error.
base::Result<Page> readChatPage(const base::Json& doc);

class Client {
 public:
  // An empty base URL means the default (the real service, or YOUTUBE_API_URL). `clock` paces
  // the waits (tests); default: the system clock.
  Client(std::string apiKey, std::string chat, std::string baseURL = {}, base::Clock* clock = nullptr);

  // One call that proves the key and the chat.
  base::Status Check(const Scope& scope);
  // Reads the chat until the scope ends. Errors are logged and retried, never returned.
  void Run(const Scope& scope, MessageQueue& queue);
  // The live chat being read, or empty before the chat opened and after Run ended.
  std::string LiveChatID() const;

  const std::string& followedVideo() const { return videoID_; }
  const std::string& chatIDGiven() const { return chatID_; }

  // The single calls, exposed for Check and the tests.
  base::Result<std::string> lookupChat(const Scope& scope);
  base::Result<Page> poll(const Scope& scope, const std::string& chatID, const std::string& pageToken);

 private:
  // The body of a successful call; any other status is the service's error.
  base::Result<std::string> get(const Scope& scope, const std::string& path,
                                std::vector<std::pair<std::string, std::string>> query);
  std::string waitForChat(const Scope& scope);
  void runLoop(const Scope& scope, MessageQueue& queue, std::uint64_t run);
  // The open chat is set and cleared by the run that read it: after a quick stop and start, the
  // old run's end must not clear what the new run has set.
  void setOpenChat(std::string id, std::uint64_t run);
  void clearOpenChat(std::uint64_t run);

  std::string apiKey_;
  std::string chat_;
  std::string baseURL_;
  base::Clock& clock_;
  std::string videoID_;
  std::string chatID_;
  mutable std::mutex openMu_;  // guards openChat_, openRun_, runs_
  std::string openChat_;
  std::uint64_t openRun_ = 0;  // the run that set openChat_
  std::uint64_t runs_ = 0;
  base::LogSecrets logSecrets_;  // the API key, as it is and query-escaped
};

std::shared_ptr<Client> New(std::string apiKey, std::string chat, std::string baseURL = {});

}  // namespace chat
