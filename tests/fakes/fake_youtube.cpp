/*
 * Runs an HTTP server on a loopback port that imitates the YouTube video lookup, the live chat and
 * the OAuth sign-in. Tests prepare its state through the setters and read back what it recorded,
 * while the handlers run on server threads; mu_ guards what both sides touch. A sign-in goes from
 * serveAuth, which issues a code, to serveToken, which trades it for an access token, to
 * serveInsert, which demands that token. An accepted post joins the chat that serveRead serves.
 * Badly formed requests are noted as violations, often while still being answered, so a test has
 * to check violations() itself.
 */
#include "fakes/fake_youtube.h"

#include "fakes/browser.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <set>

namespace fakes {

namespace {

using Json = nlohmann::json;

// The loop variable is unsigned so that bytes above 127 give a valid index into hex: 0xC3 becomes
// "%C3". A space becomes "%20", not "+".
std::string escape(const std::string& s) {
  std::string out;
  const char* hex = "0123456789ABCDEF";
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += static_cast<char>(c);
    else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Splits "a=1&b=2" into its pairs, in the order written.
std::vector<std::pair<std::string, std::string>> splitQuery(const std::string& q) {
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t start = 0;
  // An empty stretch between two ampersands is kept as a pair of empty strings, so checkKeys can
  // object to it. A single trailing ampersand adds nothing.
  while (start < q.size()) {
    std::size_t end = q.find('&', start);
    if (end == std::string::npos) end = q.size();
    const std::string pair = q.substr(start, end - start);
    const auto eq = pair.find('=');
    out.emplace_back(urlUnescape(pair.substr(0, eq)), eq == std::string::npos ? "" : urlUnescape(pair.substr(eq + 1)));
    start = end + 1;
  }
  return out;
}

// Cut from the target as it was sent, because checkKeys judges the order and repetition of the
// keys, which a parsed map would lose.
std::string rawQuery(const httplib::Request& req) {
  const auto q = req.target.find('?');
  return q == std::string::npos ? std::string() : req.target.substr(q + 1);
}

// The S256 challenge of a verifier, computed here independently of the client's code.
std::string s256(const std::string& verifier) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(verifier.data(), verifier.size(), digest, &len, EVP_sha256(), nullptr);
  unsigned char b64[128] = {0};
  // The 32 byte digest encodes to 44 characters, the last one "=". Swapping two characters of the
  // alphabet and dropping the padding leaves the 43 that serveAuth expects of a challenge.
  const int n = EVP_EncodeBlock(b64, digest, static_cast<int>(len));
  std::string s(reinterpret_cast<char*>(b64), static_cast<std::size_t>(n));
  for (char& c : s) {
    if (c == '+') c = '-';
    else if (c == '/') c = '_';
  }
  while (!s.empty() && s.back() == '=') s.pop_back();
  return s;
}

// True for an empty string as well, so the caller checks the length separately.
bool isBase64URL(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

// The high bits of the lead byte tell how many continuation bytes must follow. For 0xC3 0xA9, 0xC3
// >> 5 is 6, so one is expected, and 0xA9 & 0xC0 is 0x80, so it fits.
bool validUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int extra;
    if (c < 0x80) extra = 0;
    else if ((c >> 5) == 6) extra = 1;
    else if ((c >> 4) == 14) extra = 2;
    else if ((c >> 3) == 30) extra = 3;
    else return false;
    // A sequence that runs past the end of the string fails too, which catches a message cut in
    // the middle of a character.
    for (int k = 1; k <= extra; ++k)
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

void answerJson(httplib::Response& res, int status, const Json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json; charset=UTF-8");
}

}  // namespace

// The port is bound before the thread starts, so the address getters have their port by the time
// the constructor returns. Reading and posting chat messages share one path and differ only in the
// HTTP method.
FakeYouTube::FakeYouTube() {
  server_.Get("/youtube/v3/videos", [this](const auto& q, auto& r) { serveVideos(q, r); });
  server_.Get("/youtube/v3/liveChat/messages", [this](const auto& q, auto& r) { serveRead(q, r); });
  server_.Post("/youtube/v3/liveChat/messages", [this](const auto& q, auto& r) { serveInsert(q, r); });
  server_.Get("/o/oauth2/v2/auth", [this](const auto& q, auto& r) { serveAuth(q, r); });
  server_.Post("/token", [this](const auto& q, auto& r) { serveToken(q, r); });
  port_ = server_.bind_to_any_port("127.0.0.1");
  task_ = std::thread([this] { server_.listen_after_bind(); });
  // Waits for the server to come up, so that a test's first request does not race the thread. It
  // gives up after 500 rounds of 10 ms, about five seconds.
  for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

FakeYouTube::~FakeYouTube() {
  // Stopping makes the listening call return; the join then keeps the members alive until the
  // thread is done with them.
  server_.stop();
  if (task_.joinable()) task_.join();
}

std::string FakeYouTube::baseURL() const { return "http://127.0.0.1:" + std::to_string(port_) + "/youtube/v3"; }
std::string FakeYouTube::authURL() const { return "http://127.0.0.1:" + std::to_string(port_) + "/o/oauth2/v2/auth"; }
std::string FakeYouTube::tokenURL() const { return "http://127.0.0.1:" + std::to_string(port_) + "/token"; }

void FakeYouTube::setApiKey(std::string key) {
  std::lock_guard lock(mu_);
  apiKey_ = std::move(key);
}
// closedLookups is how many lookups of a live video leave out its chat id before it appears.
// Adding a video again replaces its entry, but messages already in the chat stay.
void FakeYouTube::addVideo(const std::string& id, bool live, const std::string& chatId, int closedLookups) {
  std::lock_guard lock(mu_);
  videos_[id] = Video{live, chatId, closedLookups};
  if (!chatId.empty()) chats_[chatId];
}
void FakeYouTube::addChat(const std::string& chatId) {
  std::lock_guard lock(mu_);
  // The bare index creates an empty chat if there is none and leaves an existing one alone.
  // Without an entry, reads and posts are answered with liveChatNotFound.
  chats_[chatId];
}
// Items are only appended, since a page token is a position in this list and message ids come from
// the index.
void FakeYouTube::addMessages(const std::string& chatId, const std::vector<ChatItem>& items) {
  std::lock_guard lock(mu_);
  auto& c = chats_[chatId];
  c.insert(c.end(), items.begin(), items.end());
}
// Takes JSON text rather than a number so that a test can send odd values such as null or a quoted
// number. It must parse, because serveRead parses it for each answer it builds.
void FakeYouTube::setPollingInterval(std::string json) {
  std::lock_guard lock(mu_);
  pollingInterval_ = std::move(json);
}
// Replaces the errors still waiting; each poll uses up one. An entry with status 0 lets its poll
// through, so statuses 0 and 503 mean one good poll and then one failure.
void FakeYouTube::failNextPolls(std::vector<ServiceError> errors) {
  std::lock_guard lock(mu_);
  pollErrors_ = std::move(errors);
}
void FakeYouTube::failNextLookups(std::vector<ServiceError> errors) {
  std::lock_guard lock(mu_);
  lookupErrors_ = std::move(errors);
}
void FakeYouTube::setPollDelayMs(int ms) {
  std::lock_guard lock(mu_);
  pollDelayMs_ = ms;
}
void FakeYouTube::setClient(std::string id, std::string secret) {
  std::lock_guard lock(mu_);
  clientId_ = std::move(id);
  clientSecret_ = std::move(secret);
}
void FakeYouTube::setAccessTokenLifetime(int seconds) { setAccessTokenLifetimeJson(std::to_string(seconds)); }
void FakeYouTube::setAccessTokenLifetimeJson(std::string json) {
  std::lock_guard lock(mu_);
  accessLifetime_ = std::move(json);
}
void FakeYouTube::setDenyConsent(bool deny) {
  std::lock_guard lock(mu_);
  denyConsent_ = deny;
}
void FakeYouTube::setOmitRefreshToken(bool omit) {
  std::lock_guard lock(mu_);
  omitRefresh_ = omit;
}
void FakeYouTube::failNextPosts(std::vector<ServiceError> errors) {
  std::lock_guard lock(mu_);
  postErrors_ = std::move(errors);
}
void FakeYouTube::failNextTokenRequests(std::vector<ServiceError> errors) {
  std::lock_guard lock(mu_);
  tokenErrors_ = std::move(errors);
}
// Lets a test start as if signed in earlier: the refresh grant accepts this token without a visit
// to serveAuth. It also shows up in issuedRefreshTokens.
void FakeYouTube::addRefreshToken(std::string token) {
  std::lock_guard lock(mu_);
  refreshTokens_.push_back(std::move(token));
}
void FakeYouTube::setEnforceExpiry(bool enforce) {
  std::lock_guard lock(mu_);
  enforceExpiry_ = enforce;
}
int FakeYouTube::expiredRefusals() const {
  std::lock_guard lock(mu_);
  return expiredRefusals_;
}
// The entries stay but turn invalid, so the next post with one gets 401. Refresh tokens are
// untouched, and a client can still trade one for a new access token.
void FakeYouTube::revokeAccessTokens() {
  std::lock_guard lock(mu_);
  for (auto& [t, valid] : accessValid_) valid = false;
}

int FakeYouTube::pollCount() const {
  std::lock_guard lock(mu_);
  return polls_;
}
int FakeYouTube::lookupCount() const {
  std::lock_guard lock(mu_);
  return lookups_;
}
std::vector<std::string> FakeYouTube::pollPageTokens() const {
  std::lock_guard lock(mu_);
  return pageTokens_;
}
std::vector<std::string> FakeYouTube::tokenGrants() const {
  std::lock_guard lock(mu_);
  return grants_;
}
std::vector<std::string> FakeYouTube::issuedRefreshTokens() const {
  std::lock_guard lock(mu_);
  return refreshTokens_;
}
std::vector<std::string> FakeYouTube::issuedAccessTokens() const {
  std::lock_guard lock(mu_);
  return accessTokens_;
}
std::vector<Post> FakeYouTube::posts() const {
  std::lock_guard lock(mu_);
  return posts_;
}
int FakeYouTube::authorizeCount() const {
  std::lock_guard lock(mu_);
  return authorizes_;
}
int FakeYouTube::pkceVerified() const {
  std::lock_guard lock(mu_);
  return pkceOk_;
}
std::vector<std::string> FakeYouTube::violations() const {
  std::lock_guard lock(mu_);
  return violations_;
}

// Takes no lock itself: the handlers call it with mu_ already held.
void FakeYouTube::violation(std::string what) { violations_.push_back(std::move(what)); }

// The counter makes each token of this server different, and the port tells servers apart. With
// counter 13 and port 4000 the part after the prefix is "13-4000x2947", as 13 * 7919 is 102947.
// Needs mu_ held.
std::string FakeYouTube::newToken(const char* prefix) {
  ++counter_;
  return std::string(prefix) + std::to_string(counter_) + "-" + std::to_string(port_) + "x" +
         std::to_string(counter_ * 7919u % 100000u);
}

// Picks one of three forms: a given body goes out word for word, an error with neither message nor
// reason has an empty body, and the rest become the API's JSON error object, with an errors list
// only if there is a reason.
void FakeYouTube::answerError(httplib::Response& res, const ServiceError& e) {
  if (!e.body.empty()) {
    res.status = e.status;
    res.set_content(e.body, "application/json; charset=UTF-8");
    return;
  }
  if (e.message.empty() && e.reason.empty()) {
    res.status = e.status;
    res.set_content("", "text/plain");
    return;
  }
  Json err = {{"code", e.status}, {"message", e.message}};
  if (!e.reason.empty())
    err["errors"] = Json::array({{{"message", e.message}, {"domain", "youtube.api"}, {"reason", e.reason}}});
  answerJson(res, e.status, {{"error", err}});
}

namespace {
// Checks that a query has exactly the expected keys, each once, in sorted order.
std::string checkKeys(const std::string& raw, std::set<std::string> required, std::set<std::string> optional = {}) {
  // Returns the first problem found, or an empty string if the keys are in order. Equal neighbours
  // still count as sorted, so "a=1&a=2" passes the order test and is caught by the set below.
  const auto pairs = splitQuery(raw);
  std::vector<std::string> keys;
  for (const auto& [k, v] : pairs) keys.push_back(k);
  if (!std::is_sorted(keys.begin(), keys.end())) return "query keys not sorted: " + raw;
  std::set<std::string> seen;
  for (const auto& k : keys) {
    if (!seen.insert(k).second) return "query key repeated: " + k;
    if (!required.count(k) && !optional.count(k)) return "unexpected query key: " + k;
  }
  for (const auto& k : required)
    if (!seen.count(k)) return "missing query key: " + k;
  return {};
}
std::map<std::string, std::string> asMap(const std::string& raw) {
  std::map<std::string, std::string> m;
  // The last value wins when a key is repeated; the handlers have checkKeys report the repetition.
  for (auto& [k, v] : splitQuery(raw)) m[k] = v;
  return m;
}
}  // namespace

// Sends the error answer itself when the key is missing or wrong, so on false the caller must
// return without touching the response.
bool FakeYouTube::checkKey(const httplib::Request& req, httplib::Response& res) {
  const auto q = asMap(rawQuery(req));
  auto it = q.find("key");
  if (it == q.end() || it->second != apiKey_) {
    answerError(res, {400, "badRequest", "API key not valid. Please pass a valid API key."});
    return false;
  }
  return true;
}

void FakeYouTube::serveVideos(const httplib::Request& req, httplib::Response& res) {
  std::lock_guard lock(mu_);
  const std::string raw = rawQuery(req);
  // A badly shaped query is only noted; the lookup goes on and can still succeed.
  if (auto v = checkKeys(raw, {"id", "key", "part"}); !v.empty()) violation("videos: " + v);
  auto q = asMap(raw);
  if (q["part"] != "liveStreamingDetails") violation("videos: part=" + q["part"]);
  if (!checkKey(req, res)) return;
  // Counted after the key check and before the scripted errors, so lookupCount includes failed
  // lookups but not those with a bad key.
  ++lookups_;
  if (!lookupErrors_.empty()) {
    answerError(res, lookupErrors_.front());
    lookupErrors_.erase(lookupErrors_.begin());
    return;
  }
  Json items = Json::array();
  // An unknown id is no error: the answer is 200 with an empty items list.
  auto it = videos_.find(q["id"]);
  if (it != videos_.end()) {
    Json item = {{"kind", "youtube#video"}, {"id", it->first}};
    if (it->second.live) {
      Json details = {{"actualStartTime", "2026-01-01T10:00:00Z"}, {"concurrentViewers", "12"}};
      // With closedLookups at 2, the first two lookups show a live video without a chat id and the
      // third one includes it. A video that is not live has no streaming details at all.
      if (it->second.closedLookups > 0) --it->second.closedLookups;
      else if (!it->second.chatId.empty()) details["activeLiveChatId"] = it->second.chatId;
      item["liveStreamingDetails"] = details;
    }
    items.push_back(item);
  }
  answerJson(res, 200, {{"kind", "youtube#videoListResponse"}, {"items", items},
                        {"pageInfo", {{"totalResults", items.size()}, {"resultsPerPage", items.size()}}}});
}

void FakeYouTube::serveRead(const httplib::Request& req, httplib::Response& res) {
  int delay;
  {
    // The delay is copied under the lock but slept through without it, so that a slow poll does
    // not block the setters, the counters or other requests.
    std::lock_guard lock(mu_);
    delay = pollDelayMs_;
  }
  if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  std::lock_guard lock(mu_);
  const std::string raw = rawQuery(req);
  if (auto v = checkKeys(raw, {"key", "liveChatId", "maxResults", "part"}, {"pageToken"}); !v.empty())
    violation("liveChat/messages: " + v);
  auto q = asMap(raw);
  if (q["part"] != "snippet,authorDetails") violation("liveChat/messages: part=" + q["part"]);
  if (q["maxResults"] != "200") violation("liveChat/messages: maxResults=" + q["maxResults"]);
  if (q.count("pageToken") && q["pageToken"].empty()) violation("liveChat/messages: empty pageToken");
  if (!checkKey(req, res)) return;
  ++polls_;
  // The count comes before the index because indexing would insert the key, and the later test
  // would then take a first poll for one with an empty token. Such a first poll is recorded as an
  // empty string.
  pageTokens_.push_back(q.count("pageToken") ? q["pageToken"] : "");
  if (!pollErrors_.empty()) {
    const ServiceError e = pollErrors_.front();
    pollErrors_.erase(pollErrors_.begin());
    if (e.status != 0) {
      answerError(res, e);
      return;
    }
  }
  auto chat = chats_.find(q["liveChatId"]);
  if (chat == chats_.end()) {
    answerError(res, {404, "liveChatNotFound", "The live chat that you are trying to retrieve cannot be found."});
    return;
  }
  std::size_t from = 0;
  if (q.count("pageToken")) {
    // A token is "p" and the number of messages already delivered. In a chat of three, "p3" is
    // valid and yields nothing new, while "p4" points past the end and is refused.
    const std::string& t = q["pageToken"];
    if (t.size() < 2 || t[0] != 'p' || !std::all_of(t.begin() + 1, t.end(), ::isdigit) ||
        std::stoul(t.substr(1)) > chat->second.size()) {
      answerError(res, {400, "pageTokenInvalid", "The page token is not valid."});
      return;
    }
    from = std::stoul(t.substr(1));
  }
  Json items = Json::array();
  for (std::size_t i = from; i < chat->second.size(); ++i) {
    const ChatItem& m = chat->second[i];
    if (!m.rawJson.empty()) {
      // A raw item replaces the whole message object, which lets a test send shapes the fields
      // cannot express. It still takes up a position, so later ids and tokens count it.
      items.push_back(Json::parse(m.rawJson));
      continue;
    }
    Json snippet = {{"type", m.type},
                    {"liveChatId", chat->first},
                    {"authorChannelId", m.channelId},
                    {"publishedAt", "2026-01-01T10:00:00Z"},
                    {"hasDisplayContent", true},
                    {"displayMessage", m.text}};
    if (m.type == "textMessageEvent") snippet["textMessageDetails"] = {{"messageText", m.text}};
    else if (m.type == "superChatEvent")
      snippet["superChatDetails"] = {{"amountMicros", "5000000"}, {"currency", "USD"}, {"userComment", m.text}};
    items.push_back({{"kind", "youtube#liveChatMessage"},
                     {"id", "msg" + std::to_string(i)},
                     {"snippet", snippet},
                     {"authorDetails",
                      {{"channelId", m.channelId},
                       {"channelUrl", "http://www.youtube.com/channel/" + m.channelId},
                       {"displayName", m.displayName},
                       {"isChatOwner", false}}}});
  }
  // The answer holds everything from the starting position to the end, so the next token is simply
  // the chat's size.
  Json body = {{"kind", "youtube#liveChatMessageListResponse"},
               {"nextPageToken", "p" + std::to_string(chat->second.size())},
               {"pollingIntervalMillis", Json::parse(pollingInterval_)},
               {"pageInfo", {{"totalResults", items.size()}, {"resultsPerPage", items.size()}}},
               {"items", items}};
  answerJson(res, 200, body);
}

void FakeYouTube::serveInsert(const httplib::Request& req, httplib::Response& res) {
  std::lock_guard lock(mu_);
  if (rawQuery(req) != "part=snippet") violation("insert: query " + rawQuery(req));
  if (req.get_header_value("Content-Type").rfind("application/json", 0) != 0)
    violation("insert: Content-Type " + req.get_header_value("Content-Type"));
  const std::string auth = req.get_header_value("Authorization");
  // Without the "Bearer " prefix the token is empty, and since issued tokens all have a prefix,
  // the lookup finds nothing and the post gets 401.
  const std::string token = auth.rfind("Bearer ", 0) == 0 ? auth.substr(7) : "";
  auto valid = accessValid_.find(token);
  const auto expires = accessExpires_.find(token);
  // Lifetimes count only when enforcement is switched on, and a token with no recorded expiry does
  // not lapse.
  const bool expired = enforceExpiry_ && expires != accessExpires_.end() && std::chrono::steady_clock::now() >= expires->second;
  if (valid == accessValid_.end() || !valid->second || expired) {
    if (expired) ++expiredRefusals_;
    answerError(res, {401, "authError", "Request had invalid authentication credentials."});
    return;
  }
  // Parsing with exceptions off turns malformed JSON into a discarded value, which is then
  // reported as a violation instead of throwing.
  Json body = Json::parse(req.body, nullptr, false);
  std::string chatId, text;
  if (body.is_discarded() || !body.is_object() || body.size() != 1 || !body.contains("snippet") ||
      !body["snippet"].is_object()) {
    violation("insert: body " + req.body);
  } else {
    const Json& s = body["snippet"];
    // The snippet must hold exactly these three fields with the right types, so an extra field is
    // a violation too. In that case chatId and text stay empty and handling goes on.
    if (s.size() != 3 || s.value("type", "") != "textMessageEvent" || !s.contains("liveChatId") ||
        !s["liveChatId"].is_string() || !s.contains("textMessageDetails") || !s["textMessageDetails"].is_object() ||
        !s["textMessageDetails"].contains("messageText") || !s["textMessageDetails"]["messageText"].is_string()) {
      violation("insert: snippet " + s.dump());
    } else {
      chatId = s["liveChatId"].get<std::string>();
      text = s["textMessageDetails"]["messageText"].get<std::string>();
    }
  }
  // The limit is in bytes, not characters: 100 two-byte letters already fill it.
  if (text.size() > 200 || !validUtf8(text)) violation("insert: message text not valid UTF-8 of at most 200 bytes");
  // Scripted errors come after the token and body checks, so a post that is made to fail is still
  // examined, but it is not added to posts_ or the chat.
  if (!postErrors_.empty()) {
    answerError(res, postErrors_.front());
    postErrors_.erase(postErrors_.begin());
    return;
  }
  if (!chats_.count(chatId)) {
    answerError(res, {403, "liveChatNotFound", "The live chat is no longer live."});
    return;
  }
  posts_.push_back({token, chatId, text});
  // The post joins the chat as the streamer's own message, so a client that polls afterwards gets
  // its own text back.
  chats_[chatId].push_back({"textMessageEvent", "UC-streamer", "Streamer", text});
  answerJson(res, 200, {{"kind", "youtube#liveChatMessage"},
                        {"id", "posted" + std::to_string(posts_.size())},
                        {"snippet", body.is_object() ? body["snippet"] : Json::object()}});
}

void FakeYouTube::serveAuth(const httplib::Request& req, httplib::Response& res) {
  std::lock_guard lock(mu_);
  ++authorizes_;
  const std::string raw = rawQuery(req);
  // All faults are gathered before answering, so one bad request reports each wrong parameter.
  // Unlike the chat handlers, this one then refuses the request.
  std::vector<std::string> wrong;
  if (auto v = checkKeys(raw, {"access_type", "client_id", "code_challenge", "code_challenge_method", "prompt",
                               "redirect_uri", "response_type", "scope", "state"});
      !v.empty())
    wrong.push_back(v);
  auto q = asMap(raw);
  if (q["access_type"] != "offline") wrong.push_back("access_type");
  if (q["client_id"] != clientId_) wrong.push_back("client_id");
  if (q["code_challenge"].size() != 43 || !isBase64URL(q["code_challenge"])) wrong.push_back("code_challenge");
  if (q["code_challenge_method"] != "S256") wrong.push_back("code_challenge_method");
  if (q["prompt"] != "consent") wrong.push_back("prompt");
  if (q["response_type"] != "code") wrong.push_back("response_type");
  if (q["scope"] != "https://www.googleapis.com/auth/youtube.force-ssl") wrong.push_back("scope");
  if (q["state"].empty()) wrong.push_back("state");
  // Later lookups may add keys to q, but a std::map keeps references to its elements valid.
  const std::string& redirect = q["redirect_uri"];
  const std::string loopback = "http://127.0.0.1:";
  if (redirect.rfind(loopback, 0) != 0 || redirect.back() != '/' ||
      !std::all_of(redirect.begin() + static_cast<long>(loopback.size()), redirect.end() - 1, ::isdigit))
    wrong.push_back("redirect_uri");
  if (!wrong.empty()) {
    for (auto& w : wrong) violation("auth: " + w);
    res.status = 400;
    res.set_content("Error 400: invalid_request\n", "text/plain");
    return;
  }
  // The state goes back on consent and on denial alike, so the client can match the answer to its
  // request.
  std::string location = redirect + "?state=" + escape(q["state"]);
  if (denyConsent_) {
    location += "&error=access_denied";
  } else {
    const std::string code = newToken("4/code-");
    // The code remembers its challenge and redirect address, which serveToken compares when the
    // code is redeemed.
    codes_[code] = Grant{q["code_challenge"], redirect, false};
    location += "&code=" + escape(code) + "&scope=" + escape(q["scope"]);
  }
  res.status = 302;
  res.set_header("Location", location);
}

void FakeYouTube::serveToken(const httplib::Request& req, httplib::Response& res) {
  std::lock_guard lock(mu_);
  if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) != 0)
    violation("token: Content-Type " + req.get_header_value("Content-Type"));
  if (!rawQuery(req).empty()) violation("token: query " + rawQuery(req));
  const auto form = asMap(req.body);
  const std::string grant = form.count("grant_type") ? form.at("grant_type") : "";
  // Recorded before anything can fail, so tokenGrants also lists refused requests and those with
  // no grant type, the latter as an empty string.
  grants_.push_back(grant);
  auto field = [&](const char* k) { return form.count(k) ? form.at(k) : std::string(); };
  auto fail = [&](int status, const char* error, const char* description) {
    answerJson(res, status, {{"error", error}, {"error_description", description}});
  };
  if (!tokenErrors_.empty()) {
    const ServiceError e = tokenErrors_.front();
    tokenErrors_.erase(tokenErrors_.begin());
    // The token endpoint's errors have another shape than the API's: "error" is a plain string, so
    // reason and message are mapped onto the two OAuth fields.
    if (!e.body.empty()) answerError(res, e);
    else answerJson(res, e.status, {{"error", e.reason}, {"error_description", e.message}});
    return;
  }
  if (grant == "authorization_code") {
    if (auto v = checkKeys(req.body, {"client_id", "client_secret", "code", "code_verifier", "grant_type", "redirect_uri"});
        !v.empty())
      violation("token: " + v);
  } else if (grant == "refresh_token") {
    if (auto v = checkKeys(req.body, {"client_id", "client_secret", "grant_type", "refresh_token"}); !v.empty())
      violation("token: " + v);
  } else {
    fail(400, "unsupported_grant_type", "Invalid grant_type");
    return;
  }
  if (field("client_id") != clientId_ || field("client_secret") != clientSecret_) {
    fail(401, "invalid_client", "The OAuth client was not found.");
    return;
  }
  Json reply = {{"expires_in", Json::parse(accessLifetime_)},
                {"scope", "https://www.googleapis.com/auth/youtube.force-ssl"},
                {"token_type", "Bearer"}};
  if (grant == "authorization_code") {
    auto code = codes_.find(field("code"));
    // A code works once. It is marked as used only after the redirect address and verifier have
    // passed, so a failed exchange does not spend it.
    if (code == codes_.end() || code->second.used) {
      fail(400, "invalid_grant", "Malformed auth code.");
      return;
    }
    if (field("redirect_uri") != code->second.redirectUri) {
      fail(400, "redirect_uri_mismatch", "Bad Request");
      return;
    }
    const std::string verifier = field("code_verifier");
    const bool wellFormed = verifier.size() >= 43 && verifier.size() <= 128 &&
                            std::all_of(verifier.begin(), verifier.end(), [](unsigned char c) {
                              return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
                            });
    // Hashing the verifier must give the challenge sent to serveAuth, which ties the exchange to
    // the client that began the sign-in.
    if (!wellFormed || s256(verifier) != code->second.challenge) {
      fail(400, "invalid_grant", "Invalid code verifier.");
      return;
    }
    ++pkceOk_;
    code->second.used = true;
    // The reply can lack a refresh token although the sign-in succeeded, so a test can see how the
    // client copes.
    if (!omitRefresh_) {
      const std::string refresh = newToken("1//refresh-");
      refreshTokens_.push_back(refresh);
      reply["refresh_token"] = refresh;
    }
  } else {
    // The refresh token is not replaced: the reply carries only a new access token, and the same
    // one can be used again.
    const std::string refresh = field("refresh_token");
    if (std::find(refreshTokens_.begin(), refreshTokens_.end(), refresh) == refreshTokens_.end()) {
      fail(400, "invalid_grant", "Token has been expired or revoked.");
      return;
    }
  }
  const std::string access = newToken("ya29.access-");
  accessTokens_.push_back(access);
  accessValid_[access] = true;
  // A lifetime that is not an integer leaves no expiry entry, so that token does not lapse. A
  // negative one becomes 0 and is over at once; the cap of ten years keeps the time sum from
  // overflowing.
  if (reply["expires_in"].is_number_integer()) {
    const long long secs = std::clamp<long long>(reply["expires_in"].get<long long>(), 0, 10LL * 365 * 86400);
    accessExpires_[access] = std::chrono::steady_clock::now() + std::chrono::seconds(secs);
  }
  reply["access_token"] = access;
  answerJson(res, 200, reply);
}

}  // namespace fakes
