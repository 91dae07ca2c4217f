#pragma once
// A stand-in of the video service on 127.0.0.1: the Data API calls "videos" and
// "liveChat/messages" (read and insert), the OAuth authorisation endpoint (which answers with a
// redirect like the real consent page after the user agreed) and the token endpoint. It checks
// every request against what the service expects and records what it saw, so tests can assert
// that the client spoke the protocol exactly.
#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fakes {

struct ChatItem {
  std::string type = "textMessageEvent";
  std::string channelId;
  std::string displayName;
  std::string text;
  std::string rawJson = {};  // when set, the item is this JSON text as it stands (malformed items)
};

struct ServiceError {
  int status = 500;
  std::string reason;   // first "reason" of the error list; empty gives no list
  std::string message;  // "message" of the error document; empty gives no document
  std::string body = {};  // when set, the whole answer body as it stands (garbled answers)
};

struct Post {
  std::string accessToken;
  std::string liveChatId;
  std::string text;
};

class FakeYouTube {
 public:
  FakeYouTube();
  ~FakeYouTube();
  FakeYouTube(const FakeYouTube&) = delete;
  FakeYouTube& operator=(const FakeYouTube&) = delete;

  int port() const { return port_; }
  std::string baseURL() const;   // http://127.0.0.1:PORT/youtube/v3
  std::string authURL() const;   // .../o/oauth2/v2/auth
  std::string tokenURL() const;  // .../token

  // --- Data API ---
  void setApiKey(std::string key);
  // A video; `live` false gives an item without liveStreamingDetails. The chat opens after the
  // given number of lookups have answered with no chat (0: open at once).
  void addVideo(const std::string& id, bool live, const std::string& chatId, int closedLookups = 0);
  void addChat(const std::string& chatId);
  void addMessages(const std::string& chatId, const std::vector<ChatItem>& items);
  // The "pollingIntervalMillis" of every answer, as raw JSON text (e.g. "500", "120000").
  void setPollingInterval(std::string json);
  // Errors answered to the next chat reads / video lookups, in order. For chat reads, an entry
  // with status 0 stands for one ordinary answer.
  void failNextPolls(std::vector<ServiceError> errors);
  void failNextLookups(std::vector<ServiceError> errors);
  // Every chat read waits this long before answering (tests of cancellation).
  void setPollDelayMs(int ms);

  // --- OAuth and posting ---
  void setClient(std::string id, std::string secret);
  void setAccessTokenLifetime(int seconds);
  // The "expires_in" of every token answer, as raw JSON text (e.g. "9223372036854775807").
  void setAccessTokenLifetimeJson(std::string json);
  void setDenyConsent(bool deny);        // the consent page answers error=access_denied
  void setOmitRefreshToken(bool omit);   // the code exchange gives no refresh token
  void failNextPosts(std::vector<ServiceError> errors);
  // Token endpoint failures, answered as {"error": reason, "error_description": message}.
  void failNextTokenRequests(std::vector<ServiceError> errors);
  // A refresh token the token endpoint accepts, as if from an earlier sign-in.
  void addRefreshToken(std::string token);
  // Every access token issued so far stops working (answers 401).
  void revokeAccessTokens();
  // Access tokens stop working once their "expires_in" has passed, as the real service's do
  // (off by default: tests that fake the client's clock keep theirs).
  void setEnforceExpiry(bool enforce);

  // --- what was seen ---
  int pollCount() const;
  int lookupCount() const;
  std::vector<std::string> pollPageTokens() const;  // "" for a read without page token
  std::vector<std::string> tokenGrants() const;     // "authorization_code" / "refresh_token" per request
  std::vector<std::string> issuedRefreshTokens() const;
  std::vector<std::string> issuedAccessTokens() const;
  std::vector<Post> posts() const;
  int expiredRefusals() const;  // posts refused because their access token had expired
  int authorizeCount() const;
  int pkceVerified() const;  // code exchanges whose verifier matched the S256 challenge
  // Requests that broke the protocol (wrong parameters, order, headers or bodies).
  std::vector<std::string> violations() const;

 private:
  struct Video {
    bool live = true;
    std::string chatId;
    int closedLookups = 0;
  };
  struct Grant {
    std::string challenge;
    std::string redirectUri;
    bool used = false;
  };
  void violation(std::string what);
  void serveVideos(const httplib::Request& req, httplib::Response& res);
  void serveRead(const httplib::Request& req, httplib::Response& res);
  void serveInsert(const httplib::Request& req, httplib::Response& res);
  void serveAuth(const httplib::Request& req, httplib::Response& res);
  void serveToken(const httplib::Request& req, httplib::Response& res);
  bool checkKey(const httplib::Request& req, httplib::Response& res);
  static void answerError(httplib::Response& res, const ServiceError& e);
  std::string newToken(const char* prefix);

  httplib::Server server_;
  std::thread task_;
  int port_ = 0;

  mutable std::mutex mu_;
  std::string apiKey_ = "test-api-key";
  std::map<std::string, Video> videos_;
  std::map<std::string, std::vector<ChatItem>> chats_;
  std::string pollingInterval_ = "2000";
  std::vector<ServiceError> pollErrors_, lookupErrors_, postErrors_, tokenErrors_;
  int pollDelayMs_ = 0;
  int polls_ = 0, lookups_ = 0, authorizes_ = 0, pkceOk_ = 0;
  std::vector<std::string> pageTokens_;

  std::string clientId_ = "test-client.apps.example", clientSecret_ = "test-client-secret";
  std::string accessLifetime_ = "3599";
  bool denyConsent_ = false, omitRefresh_ = false;
  std::map<std::string, Grant> codes_;
  std::vector<std::string> refreshTokens_, accessTokens_, grants_;
  std::map<std::string, bool> accessValid_;
  bool enforceExpiry_ = false;
  std::map<std::string, std::chrono::steady_clock::time_point> accessExpires_;
  int expiredRefusals_ = 0;
  std::vector<Post> posts_;
  std::vector<std::string> violations_;
  unsigned counter_ = 0;
};

}  // namespace fakes
