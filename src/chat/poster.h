#pragma once
// Posts short texts into a live chat for the signed-in user, trading the stored refresh token
// for short-lived access tokens kept in a cache.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/log.h"
#include "base/result.h"
#include "chat/oauth.h"
#include "chat/scope.h"

namespace chat {

// The longest posted text in bytes.
inline constexpr std::size_t kMaxPostBytes = 200;
// The text cut to at most 200 bytes at a character boundary (never inside a UTF-8 sequence),
// then trimmed of white space.
std::string cutPostText(std::string_view text);

class Poster {
 public:
  // An empty base URL means the default Data API; `clock` decides token expiry (tests).
  Poster(OAuthConfig oauth, std::string refreshToken, std::string baseURL = {}, base::Clock* clock = nullptr);

  // A valid access token: the cached one while it has more than a minute left, else a new one.
  base::Result<std::string> token(const Scope& scope);
  // Posts one text message to the live chat. A 401 answer drops the cached token. `status`, when
  // given, gets the answer's HTTP status (0 when there was no answer).
  base::Status Post(const Scope& scope, const std::string& liveChatID, std::string_view text, int* status = nullptr);

 private:
  OAuthConfig oauth_;
  std::string refresh_;
  std::string baseURL_;
  base::Clock& clock_;
  std::mutex mu_;  // guards access_ and expires_
  std::string access_;
  base::TimePoint expires_{};
  base::LogSecrets logSecrets_;    // the client secret and the refresh token
  base::LogSecrets accessSecret_;  // the current access token
};

std::shared_ptr<Poster> NewPoster(OAuthConfig oauth, std::string refreshToken);

}  // namespace chat
