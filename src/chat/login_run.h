#pragma once
// The one-off sign-in run (the -youtube-login switch): signs in through the browser and keeps
// the refresh token in the credential store, printing its messages on standard output.
#include <iostream>
#include <optional>
#include <stop_token>
#include <string>

#include "base/clock.h"
#include "base/result.h"
#include "chat/credential_store.h"
#include "chat/env.h"
#include "chat/oauth.h"

namespace chat {

// The OAuth configuration from YOUTUBE_CLIENT_ID and YOUTUBE_CLIENT_SECRET (with the default
// addresses), or none unless both are set.
std::optional<OAuthConfig> youtubeOAuth(const EnvLookup& env = processEnv);

// Opens an http(s) address in the default browser through xdg-open, started without a shell
// with the address as its single argument. It does not wait for the browser.
base::Status openBrowser(const std::string& address);

struct LoginRunOptions {
  EnvLookup env = processEnv;
  std::ostream* out = &std::cout;   // where the run's messages go
  CredentialStore* store = nullptr;  // default: the Secret Service
  OpenBrowserFn openBrowser;         // default: chat::openBrowser
  std::string authURL, tokenURL;     // empty: the defaults (YOUTUBE_AUTH_URL / YOUTUBE_TOKEN_URL)
  base::Duration timeout = std::chrono::minutes(5);
  std::stop_token stop;
};

// The whole -youtube-login run. The caller makes an error fatal ("YouTube sign-in: %v").
base::Status youtubeLogin(const LoginRunOptions& opts = {});

}  // namespace chat
