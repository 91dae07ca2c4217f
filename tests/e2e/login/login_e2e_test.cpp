// The -youtube-login run of the real binary against the stand-in of the video service, with the
// test playing the browser and the real credential store. CTest runs this program through
// scripts/test-with-keyring.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "../harness.h"
#include "chat/credential_store.h"
#include "fakes/browser.h"
#include "fakes/fake_youtube.h"

using namespace e2e;

TEST(LoginEndToEnd, SignInRunsAloneAndStoresTheTokenInTheKeyring) {
  ASSERT_NE(std::getenv("RZ_KEYRING_HOME"), nullptr) << "run this program through scripts/test-with-keyring";
  TempHome home;
  fakes::FakeYouTube yt;
  chat::SecretServiceStore store;
  ASSERT_TRUE(store.remove().ok());

  // A stand-in "xdg-open" that hands the address to the test instead of a browser.
  const fs::path bin = home.path() / "bin";
  fs::create_directories(bin);
  const fs::path opened = home.path() / "opened.txt";
  {
    std::ofstream script(bin / "xdg-open");
    script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << ".part' && mv '" << opened.string()
           << ".part' '" << opened.string() << "'\n";
  }
  chmod((bin / "xdg-open").c_str(), 0755);

  const std::string path = bin.string() + ":" + std::getenv("PATH");
  // -go-live and -debug beside it: the sign-in still runs alone.
  GameProcess game(home.path(), "", {"-youtube-login", "-go-live", "-debug"},
                   {{"PATH", path},
                    {"YOUTUBE_CLIENT_ID", "test-client.apps.example"},
                    {"YOUTUBE_CLIENT_SECRET", "test-client-secret"},
                    {"YOUTUBE_AUTH_URL", yt.authURL()},
                    {"YOUTUBE_TOKEN_URL", yt.tokenURL()}});
  for (int i = 0; i < 200 && !fs::exists(opened); ++i) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(fs::exists(opened)) << game.out() << game.err();
  const std::string address = readFile(opened);
  // A reply that is not ours is refused and the sign-in keeps waiting.
  const auto stray = fakes::httpGet(fakes::queryParam(address, "redirect_uri") + "?state=forged&code=x");
  EXPECT_EQ(stray.status, 400);
  EXPECT_EQ(stray.body, "Unexpected sign-in reply.\n");
  EXPECT_TRUE(game.running());
  const auto answer = fakes::visitSignIn(address);
  EXPECT_EQ(answer.status, 200) << address << "\n" << answer.body;

  EXPECT_EQ(game.waitExit(30s), 0) << game.err();
  EXPECT_EQ(game.out(),
            "Opening your browser to sign in to YouTube...\n"
            "Signed in. Rozirozu can now post to your stream's chat (with -stream).\n");
  EXPECT_EQ(yt.pkceVerified(), 1);
  ASSERT_EQ(yt.issuedRefreshTokens().size(), 1u);
  const std::string token = yt.issuedRefreshTokens()[0];
  EXPECT_EQ(*store.load(), token);
  // Nothing of the game ran: no log file; the token is in no file of the home and not printed.
  EXPECT_FALSE(fs::exists(game.dataDir() / "rozirozu.log"));
  for (auto& entry : fs::recursive_directory_iterator(home.path()))
    if (entry.is_regular_file()) EXPECT_EQ(readFile(entry.path()).find(token), std::string::npos) << entry.path();
  ASSERT_TRUE(store.remove().ok());
}
