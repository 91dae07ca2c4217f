#pragma once
// The one-off sign-in run (the -youtube-login switch): signs in through the browser and keeps
// the refresh token in the credential store, printing its messages on standard output.
#include <iostream>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/env.h"
#include "base/result.h"
#include "chat/credential_store.h"
#include "chat/oauth.h"

namespace chat {

// The OAuth configuration from YOUTUBE_CLIENT_ID and YOUTUBE_CLIENT_SECRET (with the default
// addresses), or none unless both are set.
std::optional<OAuthConfig> youtubeOAuth(const base::EnvLookup& env = base::processEnv);

// Opens an http(s) address in the default browser through xdg-open (from PATH), started without
// a shell with the address as its single argument. It does not wait for the browser, so only a
// failure to start xdg-open is seen, not a failure of xdg-open to find a browser.
base::Status openBrowser(const std::string& address);

struct LoginRunOptions {
  base::EnvLookup env = base::processEnv;
  std::ostream* out = &std::cout;   // where the run's messages go
  CredentialStore* store = nullptr;  // default: the Secret Service
  OpenBrowserFn openBrowser;         // default: chat::openBrowser
  std::string authURL, tokenURL;     // empty: the defaults (YOUTUBE_AUTH_URL / YOUTUBE_TOKEN_URL)
  base::Duration timeout = std::chrono::minutes(5);
  std::stop_token stop;  // requested: the sign-in ends at once with kSignInCancelled
};

// The error of a sign-in ended through `stop` (an interrupt): nothing was stored.
inline constexpr std::string_view kSignInCancelled = "cancelled; nothing was stored";

// The whole -youtube-login run: prints where to sign in (the address too, so that it can be
// opened by hand), waits for the browser at most `timeout` or until `stop`, and stores the
// refresh token unless stopped. The caller makes an error fatal ("YouTube sign-in: %v").
base::Status youtubeLogin(const LoginRunOptions& opts = {});

}  // namespace chat
