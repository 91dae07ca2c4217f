/*
 * Sends one chat message per Post call, using an OAuth access token that token() obtains with the
 * refresh token and caches. Post cuts the text, gets the token, sends the JSON request and turns a
 * status other than 200 into an error. The mutex covers the cached token and its expiry, not the
 * sending of the message.
 */
#include "chat/poster.h"

#include "base/json.h"
#include "base/text.h"
#include "chat/api_error.h"
#include "chat/endpoints.h"
#include "chat/http.h"

namespace chat {

using namespace std::chrono_literals;

std::string cutPostText(std::string_view text) {
  // Cutting comes first, so white space that the cut leaves at the end is trimmed too.
  return base::trimSpace(base::cutAtCharBoundary(text, kMaxPostBytes));
}

Poster::Poster(OAuthConfig oauth, std::string refreshToken, std::string baseURL, base::Clock* clock)
    : oauth_(std::move(oauth)),
      refresh_(std::move(refreshToken)),
      baseURL_(baseURL.empty() ? defaultAPIBaseURL() : std::move(baseURL)),
      clock_(clock ? *clock : base::systemClock()) {
  oauth_.defaults();
  logSecrets_.set({oauth_.ClientSecret, queryEscape(oauth_.ClientSecret), refresh_, queryEscape(refresh_)});
  while (!baseURL_.empty() && baseURL_.back() == '/') baseURL_.pop_back();
}

std::shared_ptr<Poster> NewPoster(OAuthConfig oauth, std::string refreshToken) {
  return std::make_shared<Poster>(std::move(oauth), std::move(refreshToken));
}

base::Result<std::string> Poster::token(const Scope& scope) {
  // Held during the token request as well, so callers arriving together wait and then share one
  // new token.
  std::lock_guard lock(mu_);
  if (!access_.empty() && expires_ - clock_.now() > 60s) return access_;
  auto reply = tokenRequest(scope, oauth_.TokenURL,
                            {{"client_id", oauth_.ClientID},
                             {"client_secret", oauth_.ClientSecret},
                             {"refresh_token", refresh_},
                             {"grant_type", "refresh_token"}});
  if (!reply) return reply.error();
  if (reply->AccessToken.empty()) return base::makeError("YouTube API token: no access token in the answer");
  access_ = reply->AccessToken;
  accessSecret_.set({access_, queryEscape(access_)});
  // An ExpiresIn of 3600 lets the token be reused for a little under 3540 seconds.
  expires_ = clock_.now() + std::chrono::seconds(reply->ExpiresIn);
  return access_;
}

base::Status Poster::Post(const Scope& scope, const std::string& liveChatID, std::string_view text, int* status) {
  if (status) *status = 0;
  const std::string message = cutPostText(text);
  auto tok = token(scope);
  if (!tok) return tok.error();

  base::Json body = {{"snippet",
                      {{"liveChatId", liveChatID},
                       {"textMessageDetails", {{"messageText", message}}},
                       {"type", "textMessageEvent"}}}};
  HttpRequest req;
  req.method = "POST";
  req.url = baseURL_ + "/liveChat/messages?part=snippet";
  req.headers = {"Authorization: Bearer " + *tok, "Content-Type: application/json", "Accept: application/json"};
  // Invalid UTF-8 becomes the replacement character; the strict handler would throw.
  req.body = body.dump(-1, ' ', false, base::Json::error_handler_t::replace);
  auto res = httpSend(req, scope);
  if (!res) return res.error();
  if (status) *status = res->status;
  if (res->status == 200) return {};
  if (res->status == 401) {
    std::lock_guard lock(mu_);
    // Another thread may have cached a newer token meanwhile, so only the refused one is dropped.
    // This call still fails; a later one fetches afresh.
    if (access_ == *tok) access_.clear();
  }
  return apiErrorFrom("liveChatMessages.insert", res->status, res->body).toError();
}

}  // namespace chat
