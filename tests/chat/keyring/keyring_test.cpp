// The -youtube-login run end to end with the real credential store (the Secret Service through
// libsecret). CTest runs this program through scripts/test-with-keyring.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "chat/credential_store.h"
#include "chat/login_run.h"
#include "fakes/browser.h"
#include "fakes/fake_youtube.h"
#include "fakes/log_capture.h"
#include "fakes/process_util.h"

namespace {

// Every file under dir that holds the text in the clear.
std::vector<std::string> filesHolding(const std::string& dir, const std::string& text) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (it->is_regular_file(ec) && fakes::readFile(it->path().string()).find(text) != std::string::npos)
      out.push_back(it->path().string());
  }
  return out;
}

TEST(KeyringSignIn, RefreshTokenLandsInTheCredentialStoreOnly) {
  const char* home = std::getenv("RZ_KEYRING_HOME");
  ASSERT_NE(home, nullptr) << "run this program through scripts/test-with-keyring";

  fakes::FakeYouTube yt;
  // The run reads everything from the environment, as the program does.
  ::setenv("YOUTUBE_CLIENT_ID", "test-client.apps.example", 1);
  ::setenv("YOUTUBE_CLIENT_SECRET", "test-client-secret", 1);
  ::setenv("YOUTUBE_AUTH_URL", yt.authURL().c_str(), 1);
  ::setenv("YOUTUBE_TOKEN_URL", yt.tokenURL().c_str(), 1);

  fakes::LogCapture log;
  chat::SecretServiceStore store;
  ASSERT_TRUE(store.remove().ok());
  fakes::HttpAnswer stray, signedIn;
  std::string opened;
  chat::LoginRunOptions opts;
  opts.openBrowser = [&](const std::string& address) -> base::Status {
    opened = address;
    stray = fakes::httpGet(fakes::queryParam(address, "redirect_uri") + "?state=not-ours&code=x");
    signedIn = fakes::visitSignIn(address);
    return {};
  };
  testing::internal::CaptureStdout();
  const base::Status st = chat::youtubeLogin(opts);
  const std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(st.ok()) << st.message();

  EXPECT_EQ(printed,
            "Opening your browser to sign in to YouTube...\n"
            "Open this address in your browser to sign in:\n" +
                opened +
                "\n"
                "Signed in. Rozirozu can now post to your stream's chat (with -stream).\n");
  EXPECT_EQ(stray.status, 400);
  EXPECT_EQ(stray.body, "Unexpected sign-in reply.\n");
  EXPECT_EQ(signedIn.status, 200);
  EXPECT_EQ(yt.pkceVerified(), 1);
  EXPECT_TRUE(yt.violations().empty()) << yt.violations().front();

  ASSERT_EQ(yt.issuedRefreshTokens().size(), 1u);
  const std::string token = yt.issuedRefreshTokens()[0];
  EXPECT_EQ(*store.load(), token);
  EXPECT_EQ(chat::storedRefreshToken(store, ""), token);
  EXPECT_TRUE(log.contains("YouTube: YOUTUBE_AUTH_URL is set; using " + yt.authURL()));

  // The keyring keeps its files in the throwaway home; none of them, and no log line, holds
  // the token in the clear.
  EXPECT_TRUE(std::filesystem::exists(std::string(home) + "/.local/share/keyrings/login.keyring"));
  EXPECT_EQ(filesHolding(home, token), std::vector<std::string>{});
  EXPECT_EQ(filesHolding(std::filesystem::current_path().string(), token), std::vector<std::string>{});
  EXPECT_FALSE(log.contains(token));

  // Signing in again replaces the entry; removing it leaves nothing.
  ASSERT_TRUE(store.save("1//replaced").ok());
  EXPECT_EQ(*store.load(), "1//replaced");
  ASSERT_TRUE(store.remove().ok());
  EXPECT_EQ(*store.load(), "");
}

}  // namespace
