// The -youtube-login run of the real binary against the stand-in of the video service, with the
// test playing the browser and the real credential store. CTest runs this program through
// scripts/test-with-keyring.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <fstream>
#include <thread>

#include "../harness.h"
#include "chat/credential_store.h"
#include "fakes/browser.h"
#include "fakes/fake_youtube.h"

using namespace e2e;

namespace {

// A stand-in "xdg-open" in the home's bin folder that hands the address to the test (in a file)
// instead of a browser; gives the environment of a sign-in run that uses it.
std::map<std::string, std::string> signInEnvironment(const TempHome& home, const fakes::FakeYouTube& yt,
                                                     const fs::path& opened) {
  const fs::path bin = home.path() / "bin";
  fs::create_directories(bin);
  {
    std::ofstream script(bin / "xdg-open");
    script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << ".part' && mv '" << opened.string()
           << ".part' '" << opened.string() << "'\n";
  }
  chmod((bin / "xdg-open").c_str(), 0755);
  return {{"PATH", bin.string() + ":" + std::getenv("PATH")},
          {"YOUTUBE_CLIENT_ID", "test-client.apps.example"},
          {"YOUTUBE_CLIENT_SECRET", "test-client-secret"},
          {"YOUTUBE_AUTH_URL", yt.authURL()},
          {"YOUTUBE_TOKEN_URL", yt.tokenURL()}};
}

// Waits for the stand-in browser to be given the address, and gives it.
std::string openedAddress(const fs::path& opened) {
  for (int i = 0; i < 200 && !fs::exists(opened); ++i) std::this_thread::sleep_for(50ms);
  return fs::exists(opened) ? readFile(opened) : std::string();
}

std::string printedBeforeSigningIn(const std::string& address) {
  return "Opening your browser to sign in to YouTube...\n"
         "Open this address in your browser to sign in:\n" +
         address + "\n";
}

}  // namespace

TEST(LoginEndToEnd, SignInRunsAloneAndStoresTheTokenInTheKeyring) {
  ASSERT_NE(std::getenv("RZ_KEYRING_HOME"), nullptr) << "run this program through scripts/test-with-keyring";
  TempHome home;
  fakes::FakeYouTube yt;
  chat::SecretServiceStore store;
  ASSERT_TRUE(store.remove().ok());

  const fs::path opened = home.path() / "opened.txt";
  // -go-live and -debug beside it: the sign-in still runs alone.
  GameProcess game(home.path(), "", {"-youtube-login", "-go-live", "-debug"}, signInEnvironment(home, yt, opened));
  const std::string address = openedAddress(opened);
  ASSERT_FALSE(address.empty()) << game.out() << game.err();
  // A reply that is not ours is refused and the sign-in keeps waiting.
  const auto stray = fakes::httpGet(fakes::queryParam(address, "redirect_uri") + "?state=forged&code=x");
  EXPECT_EQ(stray.status, 400);
  EXPECT_EQ(stray.body, "Unexpected sign-in reply.\n");
  EXPECT_TRUE(game.running());
  const auto answer = fakes::visitSignIn(address);
  EXPECT_EQ(answer.status, 200) << address << "\n" << answer.body;

  EXPECT_EQ(game.waitExit(30s), 0) << game.err();
  // The address is printed as well, for when no browser comes up.
  EXPECT_EQ(game.out(),
            printedBeforeSigningIn(address) + "Signed in. Rozirozu can now post to your stream's chat (with -stream).\n");
  EXPECT_EQ(yt.pkceVerified(), 1);
  ASSERT_EQ(yt.issuedRefreshTokens().size(), 1u);
  const std::string token = yt.issuedRefreshTokens()[0];
  EXPECT_EQ(*store.load(), token);
  // Nothing of the game ran: no log file; the token is in no file of the home and not printed.
  EXPECT_FALSE(fs::exists(game.dataDir() / "rozirozu.log"));
  for (auto& entry : fs::recursive_directory_iterator(home.path()))
    if (entry.is_regular_file()) {
      EXPECT_EQ(readFile(entry.path()).find(token), std::string::npos) << entry.path();
    }
  ASSERT_TRUE(store.remove().ok());
}

TEST(LoginEndToEnd, AnInterruptEndsTheSignInAndStoresNothing) {
  ASSERT_NE(std::getenv("RZ_KEYRING_HOME"), nullptr) << "run this program through scripts/test-with-keyring";
  for (const int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(sig));
    TempHome home;
    fakes::FakeYouTube yt;
    chat::SecretServiceStore store;
    ASSERT_TRUE(store.remove().ok());
    const fs::path opened = home.path() / "opened.txt";
    GameProcess game(home.path(), "", {"-youtube-login"}, signInEnvironment(home, yt, opened));
    const std::string address = openedAddress(opened);
    ASSERT_FALSE(address.empty()) << game.out() << game.err();
    ASSERT_TRUE(game.running());

    // Waiting for the browser, as on Ctrl+C in the terminal: the run ends, not after five minutes.
    game.signal(sig);
    const auto status = game.waitExit(30s);
    ASSERT_TRUE(status.has_value()) << "the sign-in went on after the signal";
    EXPECT_EQ(*status, 1);
    EXPECT_NE(game.err().find("YouTube sign-in: cancelled; nothing was stored"), std::string::npos) << game.err();
    EXPECT_EQ(game.out(), printedBeforeSigningIn(address));
    EXPECT_EQ(*store.load(), "");
    EXPECT_TRUE(yt.issuedRefreshTokens().empty());
    // Its listener went with it: a late reply from the browser finds nobody.
    const std::string redirect = fakes::queryParam(address, "redirect_uri");
    EXPECT_EQ(fakes::httpGet(redirect + "?state=" + fakes::queryParam(address, "state") + "&code=late").status, 0);
  }
}
