#pragma once
// The service's OAuth 2.0 sign-in for desktop apps: the authorisation code flow with PKCE
// (S256) and state, answered on a loopback listener, and the token endpoint's requests.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "chat/scope.h"

namespace chat {

struct OAuthConfig {
  std::string ClientID;
  std::string ClientSecret;
  std::string AuthURL;   // authorisation endpoint
  std::string TokenURL;  // token endpoint
  // Fills the two URLs when empty (the real service, or YOUTUBE_AUTH_URL / YOUTUBE_TOKEN_URL).
  void defaults();
};

// The longest access token lifetime believed; a longer "expires_in" (or a negative one) is
// clamped into 0 to this.
inline constexpr std::chrono::seconds kMaxTokenLifetime = std::chrono::hours(24);

struct TokenReply {
  std::string AccessToken;   // "access_token"
  std::string RefreshToken;  // "refresh_token"
  long long ExpiresIn = 0;   // "expires_in", seconds, clamped into 0 to kMaxTokenLifetime
  std::string Error;         // "error"
  std::string Description;   // "error_description"
};

// Reads the token endpoint's answer: its status and body. A 200 without "error" gives the
// reply, with "expires_in" (integer or not) brought into 0..kMaxTokenLifetime; anything
// else is an APIError "token" (server failures count as temporary).
base::Result<TokenReply> tokenReplyFrom(int status, std::string_view body);

// One POST of URL-encoded form fields to the token endpoint. A failure to send is given back
// unchanged; an answer other than 200 without "error" is an APIError "token" (server failures
// count as temporary).
base::Result<TokenReply> tokenRequest(const Scope& scope, const std::string& tokenURL,
                                      const std::vector<std::pair<std::string, std::string>>& form);

// n characters of URL-safe base64 (no padding) made from n bytes of the cryptographic source.
base::Result<std::string> randomString(std::size_t n);
// URL-safe base64 without padding.
std::string base64URL(std::string_view bytes);
// The PKCE S256 challenge of a verifier: base64URL(SHA-256(verifier)).
std::string pkceChallenge(std::string_view verifier);

// Opens an address in the user's browser; an error when that cannot be started.
using OpenBrowserFn = std::function<base::Status(const std::string& address)>;
// Shows an address for the user to open by hand.
using ShowAddressFn = std::function<void(const std::string& address)>;

// The whole sign-in: listens on 127.0.0.1, shows the authorisation address (always, so that it
// can be opened by hand when no browser comes up) and asks the browser to open it, waits for
// the browser's redirect (a reply with the wrong state gets status 400 "Unexpected sign-in
// reply." and the wait goes on) or the end of the scope, and trades the code for tokens. Gives
// the refresh token. Empty URLs mean the defaults.
base::Result<std::string> Login(const Scope& scope, const OpenBrowserFn& openBrowser, const ShowAddressFn& showAddress,
                                const std::string& clientID, const std::string& clientSecret,
                                const std::string& authURL = {}, const std::string& tokenURL = {});

}  // namespace chat
