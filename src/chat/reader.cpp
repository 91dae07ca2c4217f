/*
 * Follows one live chat and hands its new text messages to a queue. The Client constructor decides
 * whether the given text names a video or is a live chat ID; for a video, Run first repeats the
 * lookup until a chat ID appears. Run then polls page by page, each request carrying the token of
 * an earlier page, and the first page with a token only marks where reading starts. Both calls go
 * through get, which adds the API key and strips it from errors. The parsing functions keep no
 * state, while the open chat's ID is shared between threads under a mutex.
 */
#include "chat/reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "base/value_text.h"
#include "base/log.h"
#include "base/text.h"
#include "base/url.h"
#include "chat/endpoints.h"
#include "chat/http.h"

namespace chat {

using namespace std::chrono_literals;

namespace {

constexpr base::Duration kLookupEvery = 10s;
// The delay doubles with each failed poll in a row: 5, 10, 20, 40, then 60 seconds from there on.
// One good poll resets it.
constexpr base::Duration kFirstErrorDelay = 5s;
constexpr base::Duration kMaxErrorDelay = 60s;
constexpr base::Duration kMinPoll = 2s;
constexpr base::Duration kMaxPoll = 30s;

// Tests the shape only: 11 characters from letters, digits, "_" and "-". Whether such a video
// exists shows up in the lookup.
bool isVideoID(std::string_view s) {
  if (s.size() != 11) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

// Reads a string field that may be absent; a present field of another type is an error.
bool readString(const base::Json& obj, const char* key, std::string& out) {
  if (!obj.is_object()) return false;
  auto it = obj.find(key);
  // Absent and null count as the same: success, with `out` left as the caller had it.
  if (it == obj.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// Gives null for an absent field, a null field or a parent that isn't an object, so callers handle
// the three alike. The pointer points into `obj` and must not outlive it.
const base::Json* child(const base::Json& obj, const char* key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return nullptr;
  return &*it;
}

// An answer that does not read as the service's: not worth retrying as it is.
base::Error badAnswer(const std::string& path, const std::string& what) {
  return base::makeError(fmt::format("YouTube API {}: unexpected answer ({})", path, base::escapeControl(what)));
}

// A chat item for the log: its JSON text, cut to 200 bytes, control characters escaped.
std::string itemForLog(const base::Json& item) {
  std::string text = item.dump(-1, ' ', false, base::Json::error_handler_t::replace);
  // The cut is made before escaping, so the escaped line can be longer than 200 bytes.
  if (text.size() > 200) text = text.substr(0, 200) + "...";
  return base::escapeControl(text);
}

// Reads one chat item. Gives whether it is a text message (into `m`), or an error naming what
// is malformed.
base::Result<bool> readItem(const base::Json& item, Message& m) {
  if (!item.is_object()) return base::makeError("not an object");
  const base::Json* snippet = child(item, "snippet");
  std::string type;
  if (snippet && !readString(*snippet, "type", type)) return base::makeError("snippet.type");
  // An item without a snippet or a type leaves `type` empty and counts as another type, not as
  // malformed. Past this line `snippet` cannot be null, because `type` was read from it.
  if (type != "textMessageEvent") return false;
  if (const base::Json* details = child(*snippet, "textMessageDetails"))
    if (!readString(*details, "messageText", m.Text)) return base::makeError("snippet.textMessageDetails.messageText");
  if (const base::Json* author = child(item, "authorDetails")) {
    if (!readString(*author, "channelId", m.AuthorID)) return base::makeError("authorDetails.channelId");
    if (!readString(*author, "displayName", m.Author)) return base::makeError("authorDetails.displayName");
  }
  return true;
}

// The answer's JSON object.
base::Result<base::Json> answerObject(const std::string& path, std::string_view body) {
  auto doc = base::parseJson(body);
  if (!doc) return badAnswer(path, doc.error().message);
  if (!doc->is_object()) return badAnswer(path, "not an object");
  return std::move(doc.value());
}

// Each path serves both as the end of the request URL and as the call's name in error texts.
const std::string kVideosPath = "videos";
const std::string kMessagesPath = "liveChat/messages";

}  // namespace

std::pair<std::optional<Config>, base::Status> ConfigFromEnv(const base::EnvLookup& env) {
  const std::string chat = base::trimSpace(env("YOUTUBE_CHAT"));
  const std::string key = base::trimSpace(env("YOUTUBE_API_KEY"));
  // The chat is tested first, so a key set alone turns nothing on and is no error.
  if (chat.empty()) return {std::nullopt, {}};
  if (key.empty())
    return {std::nullopt, base::makeError("YOUTUBE_CHAT is set but YOUTUBE_API_KEY isn't; create an API key for "
                                          "the YouTube Data API in Google Cloud")};
  return {Config{key, chat, defaultAPIBaseURL()}, {}};
}

// Tries the whole text as an ID, then the query's "v", then the last path element. The constructor
// relies on the empty result to tell that the text is a live chat ID.
std::string videoID(std::string_view s) {
  if (isVideoID(s)) return std::string(s);
  const auto url = base::parseUrl(s);
  if (!url) return {};
  // The first "v" of the query: a watch page.
  std::size_t start = 0;
  const std::string_view query = url->query;
  // For "t=5&v=abcdefghijk" the first pass reads "t=5" and moves start to 4; the second reads
  // "v=abcdefghijk" and returns its value.
  while (start < query.size()) {
    auto end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    const std::string_view pair = query.substr(start, end - start);
    const auto eq = pair.find('=');
    if (queryUnescape(pair.substr(0, eq)) == "v") {
      const std::string v = eq == std::string_view::npos ? std::string() : queryUnescape(pair.substr(eq + 1));
      if (isVideoID(v)) return v;
      // The first "v" settles the query: if its value isn't shaped like an ID, later ones are
      // ignored and the path is tried.
      break;
    }
    start = end + 1;
  }
  // The last path element: a live page or a short link.
  std::string p = queryUnescape(url->path);  // also turns "+" into a space, which no ID holds
  while (!p.empty() && p.front() == '/') p.erase(p.begin());
  while (!p.empty() && p.back() == '/') p.pop_back();
  // "/live/abcdefghijk/" has lost its outer slashes by now, so the text after the remaining slash
  // is the ID. Without a slash the whole path is taken.
  const std::string last = p.substr(p.rfind('/') == std::string::npos ? 0 : p.rfind('/') + 1);
  if (isVideoID(last)) return last;
  return {};
}

Client::Client(std::string apiKey, std::string chat, std::string baseURL, base::Clock* clock)
    : apiKey_(std::move(apiKey)),
      chat_(std::move(chat)),
      baseURL_(baseURL.empty() ? defaultAPIBaseURL() : std::move(baseURL)),
      clock_(clock ? *clock : base::systemClock()) {
  while (!baseURL_.empty() && baseURL_.back() == '/') baseURL_.pop_back();
  videoID_ = videoID(chat_);
  // Text with no video ID in it is kept whole as the live chat ID. At most one of videoID_ and
  // chatID_ is set, and Check and runLoop choose their first call by that.
  if (videoID_.empty()) chatID_ = chat_;
  logSecrets_.set({apiKey_, queryEscape(apiKey_)});
}

std::shared_ptr<Client> New(std::string apiKey, std::string chat, std::string baseURL) {
  return std::make_shared<Client>(std::move(apiKey), std::move(chat), std::move(baseURL));
}

std::string Client::LiveChatID() const {
  std::lock_guard lock(openMu_);
  return openChat_;
}

void Client::setOpenChat(std::string id, std::uint64_t run) {
  std::lock_guard lock(openMu_);
  openChat_ = std::move(id);
  openRun_ = run;
}

void Client::clearOpenChat(std::uint64_t run) {
  std::lock_guard lock(openMu_);
  // If run 2 has set its chat before run 1 finishes, openRun_ is 2 and run 1 leaves it alone. The
  // reset to 0 below matches no run, as numbering starts at 1.
  if (openRun_ != run) return;
  openChat_.clear();
  openRun_ = 0;
}

base::Result<std::string> Client::get(const Scope& scope, const std::string& path,
                                      std::vector<std::pair<std::string, std::string>> query) {
  std::map<std::string, std::string> params(query.begin(), query.end());
  // Assigned after the copy, so the client's key replaces a "key" parameter passed in the query.
  params["key"] = apiKey_;
  HttpRequest req;
  req.url = baseURL_ + "/" + path + "?" + encodeQuery(params);
  req.headers = {"Accept: application/json"};
  auto res = httpSend(req, scope);
  // The key is part of the request URL, so an error text that quotes the URL would show it.
  if (!res) return redact(res.error(), apiKey_);
  if (res->status != 200) return redact(apiErrorFrom(path, res->status, res->body).toError(), apiKey_);
  return std::move(res->body);
}

base::Result<std::string> liveChatFromAnswer(std::string_view body, const std::string& videoID) {
  auto doc = answerObject(kVideosPath, body);
  if (!doc) return doc.error();
  const base::Json* items = child(*doc, "items");
  if (items && !items->is_array()) return badAnswer(kVideosPath, "items is not a list");
  // An empty list is how an unknown video is told apart from one that exists but isn't live, which
  // has an item without details.
  if (!items || items->empty())
    return base::makeError(fmt::sprintf("no YouTube video with ID %s (an unlisted video works, a private one doesn't)",
                                        base::quoted(videoID)));
  const base::Json* details = child((*items)[0], "liveStreamingDetails");
  if (!details) return base::makeError(fmt::sprintf("video %s isn't a live stream", base::quoted(videoID)));
  std::string id;
  // A missing chat ID succeeds with an empty string, which waitForChat takes as "not open yet" and
  // keeps checking.
  if (!readString(*details, "activeLiveChatId", id)) return badAnswer(kVideosPath, "activeLiveChatId");
  return id;
}

base::Result<std::string> Client::lookupChat(const Scope& scope) {
  auto body = get(scope, kVideosPath, {{"part", "liveStreamingDetails"}, {"id", videoID_}});
  if (!body) return body.error();
  return liveChatFromAnswer(*body, videoID_);
}

base::Result<Page> readChatPage(const base::Json& doc) {
  const std::string& path = kMessagesPath;
  Page page;
  if (!readString(doc, "nextPageToken", page.nextPageToken)) return badAnswer(path, "nextPageToken");
  double millis = 0;
  if (const base::Json* ms = child(doc, "pollingIntervalMillis")) {
    if (!ms->is_number()) return badAnswer(path, "pollingIntervalMillis");
    millis = ms->get<double>();
  }
  // NaN is replaced first, since clamp would pass it through and converting it to an integer is
  // undefined. Clamping before the cast also keeps huge values within range. A missing interval
  // gives 2000 ms, 5400 stays 5400, and 90000 becomes 30000.
  const double clamped = std::clamp(std::isnan(millis) ? 0.0 : millis, 2000.0, 30000.0);
  page.wait = std::clamp<base::Duration>(std::chrono::milliseconds(static_cast<long long>(clamped)), kMinPoll, kMaxPoll);
  const base::Json* items = child(doc, "items");
  if (items && !items->is_array()) return badAnswer(path, "items is not a list");
  if (!items) return page;
  for (const auto& item : *items) {
    // One malformed item is skipped on its own, so that it cannot hold back the rest of the
    // page, nor the page token and with it every later message.
    Message m;
    auto text = readItem(item, m);
    if (!text) {
      page.malformed.push_back(text.error().message + ": " + itemForLog(item));
    } else if (*text) {
      page.messages.push_back(std::move(m));
    } else {
      ++page.skippedOtherTypes;
    }
  }
  return page;
}

base::Result<Page> Client::poll(const Scope& scope, const std::string& chatID, const std::string& pageToken) {
  std::vector<std::pair<std::string, std::string>> q = {
      {"liveChatId", chatID}, {"part", "snippet,authorDetails"}, {"maxResults", "200"}};
  // Without a token the request doesn't say where to go on from; runLoop uses this while it is
  // still skipping history.
  if (!pageToken.empty()) q.emplace_back("pageToken", pageToken);
  auto body = get(scope, kMessagesPath, std::move(q));
  if (!body) return body.error();
  return pageFromAnswer(*body);
}

base::Result<Page> pageFromAnswer(std::string_view body) {
  const std::string& path = kMessagesPath;
  auto doc = answerObject(path, body);
  if (!doc) return doc.error();
  return readChatPage(*doc);
}

base::Status Client::Check(const Scope& scope) {
  // For a video, a successful lookup is enough, even if its chat hasn't opened yet. A chat ID is
  // tested by polling one page, whose messages are discarded.
  if (!videoID_.empty()) {
    auto r = lookupChat(scope);
    if (!r) return r.error();
    return {};
  }
  auto r = poll(scope, chatID_, "");
  if (!r) return r.error();
  return {};
}

std::string Client::waitForChat(const Scope& scope) {
  std::string lastLogged;
  bool loggedWaiting = false;
  for (;;) {
    auto r = lookupChat(scope);
    // Tested before the result, so that a call cut short by stopping isn't logged as a failure.
    if (scope.done()) return {};
    if (!r) {
      // An error is logged when its text differs from the last one logged, so a lasting fault
      // gives one line instead of one every 10 seconds.
      if (r.error().message != lastLogged) {
        base::logf("Chat: %s (still checking every %s)", r.error().message, base::durationText(kLookupEvery));
        lastLogged = r.error().message;
      }
    } else if (!r->empty()) {
      base::logf("Chat: the stream's chat is open (live chat %s); viewer commands are on", base::escapeControl(*r));
      return *r;
    } else if (!loggedWaiting) {
      base::logf("Chat: waiting for the stream's chat to open (checking every %s)", base::durationText(kLookupEvery));
      loggedWaiting = true;
    }
    if (!scope.sleep(clock_, kLookupEvery)) return {};
  }
}

void Client::Run(const Scope& scope, MessageQueue& queue) {
  std::uint64_t run = 0;
  {
    std::lock_guard lock(openMu_);
    // Each run gets its own number, which later tells clearOpenChat whether the stored chat is
    // still this run's.
    run = ++runs_;
  }
  try {
    runLoop(scope, queue, run);
  } catch (const std::exception& e) {
    base::logf("Chat: reading stopped: %s", base::escapeControl(redact(base::makeError(e.what()), apiKey_).message));
  } catch (...) {
    base::logLine("Chat: reading stopped");
  }
  // Reached after a normal end and after an exception alike, so LiveChatID doesn't go on naming a
  // chat that this run has stopped reading.
  clearOpenChat(run);
}

void Client::runLoop(const Scope& scope, MessageQueue& queue, std::uint64_t run) {
  std::string id = chatID_;
  if (!videoID_.empty()) {
    id = waitForChat(scope);
    // An empty ID means the scope ended during the wait; there is no chat to poll.
    if (id.empty()) return;
  }
  setOpenChat(id, run);

  // The first successful poll without a page token only skips the chat's history; until one
  // succeeds (with a page token to go on from), every poll is such a skipping poll, so that
  // messages written before reading started are never handed to the game.
  bool skipping = true;
  std::string pageToken;
  base::Duration wait{0};
  base::Duration errorDelay = kFirstErrorDelay;
  for (;;) {
    if (wait > base::Duration::zero() && !scope.sleep(clock_, wait)) return;
    // The first pass has no wait and so skips the sleep and its check; this one still catches a
    // scope that has already ended.
    if (scope.done()) return;
    auto page = poll(scope, id, skipping ? std::string() : pageToken);
    if (!page) {
      if (scope.done()) return;
      base::logf("Chat: %s (retrying in %s)", page.error().message, base::durationText(errorDelay));
      wait = errorDelay;
      errorDelay = std::min(2 * errorDelay, kMaxErrorDelay);
      continue;
    }
    errorDelay = kFirstErrorDelay;
    wait = page->wait;
    if (skipping) {
      // With no token there is no point to go on from, and the next page could repeat history.
      // Skipping goes on after the page's normal wait.
      if (page->nextPageToken.empty()) continue;
      skipping = false;
      // If the first page holds 75 messages and a token, none of the 75 is queued, and the next
      // poll sends that token to get what came after them.
      pageToken = page->nextPageToken;
      base::logf("Chat: reading live chat, checking every %s (skipped %d earlier messages)", base::durationText(wait),
                 page->messages.size());
      continue;
    }
    for (const auto& what : page->malformed) base::logf("Chat: skipped a malformed chat item (%s)", what);
    // A run that was stopped while its poll was under way queues nothing: its messages belong
    // to no broadcast, and the next run reads the chat from its own start.
    if (scope.done()) return;
    for (auto& m : page->messages) {
      // Copied before the message is moved into the queue, because the log line for a dropped
      // message still needs the text.
      std::string text = m.Text;
      if (!queue.offer(std::move(m))) base::logf("Chat: game is behind, dropped %s", base::quoted(text));
    }
    // A page without a token leaves the earlier one in place, so reading doesn't fall back to
    // skipping.
    if (!page->nextPageToken.empty()) pageToken = page->nextPageToken;
  }
}

}  // namespace chat
