#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "base/env.h"
#include "chat/api_error.h"
#include "chat/credential_store.h"
#include "chat/login_run.h"
#include "chat/oauth.h"
#include "fakes/browser.h"
#include "fakes/fake_youtube.h"
#include "fakes/log_capture.h"
#include "fakes/process_util.h"

using namespace std::chrono_literals;

namespace {

const std::string kClientID = "test-client.apps.example";
const std::string kSecret = "test-client-secret";

// Stands in for the process environment, so the tests don't depend on variables set on the
// machine. Names other than these two give an empty string.
base::EnvLookup clientEnv() {
  return [](std::string_view n) -> std::string {
    if (n == "YOUTUBE_CLIENT_ID") return kClientID;
    if (n == "YOUTUBE_CLIENT_SECRET") return kSecret;
    return {};
  };
}

TEST(SignIn, RandomStringsAndTheS256Challenge) {
  auto a = chat::randomString(48), b = chat::randomString(48);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a->size(), 48u);
  EXPECT_NE(*a, *b);
  // npos means that no character falls outside the URL-safe alphabet, so the string can go into a
  // query without escaping.
  EXPECT_EQ(a->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"), std::string::npos);
  // The example of RFC 7636, appendix B.
  EXPECT_EQ(chat::pkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  // The expected values carry no "=" padding. "f" is 0x66, bits 011001 10, which give 25 and 32
  // once filled with zeros: "Zg". The bytes fb ff give 62, 63 and 60, "-_8", where plain base64
  // would have "+/8". The three NUL bytes need a counted string, since a literal would end at the
  // first one.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"},
      {"\xfb\xff", "-_8"}, {"\xfb\xff\xbf", "-_-_"}, {std::string(3, '\0'), "AAAA"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(chat::base64URL(in), want) << want;
}

TEST(SignIn, EndToEndWithPkceAndAWrongStateOnTheWay) {
  fakes::FakeYouTube yt;
  fakes::LogCapture log;
  std::vector<fakes::HttpAnswer> answers;
  std::string shown, opened;
  // Runs while Login is still in progress and collects the answers before it returns, so the
  // listener has to be serving by the time the browser is asked.
  auto browser = [&](const std::string& address) -> base::Status {
    EXPECT_EQ(shown, address);  // shown before the browser is asked, so it can be opened by hand
    opened = address;
    // The listener's address is known only from the sign-in address. It has to end in a slash,
    // because the icon's name is appended to it directly below.
    const std::string redirect = fakes::queryParam(address, "redirect_uri");
    // Stray requests first: a reply with a wrong state, and the icon a browser asks for.
    answers.push_back(fakes::httpGet(redirect + "?state=forged&code=stolen"));
    answers.push_back(fakes::httpGet(redirect + "favicon.ico"));
    // The real visit comes last: a 200 here shows that the two refused requests did not use up or
    // end the sign-in.
    answers.push_back(fakes::visitSignIn(address));
    return {};
  };
  auto token = chat::Login(chat::Scope::withTimeout(30s), browser, [&](const std::string& a) { shown = a; }, kClientID,
                           kSecret, yt.authURL(), yt.tokenURL());
  ASSERT_TRUE(token.ok()) << token.error().message;
  // The count is asserted because the checks below index into the vector.
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].status, 400);
  EXPECT_EQ(answers[0].body, "Unexpected sign-in reply.\n");
  EXPECT_EQ(answers[1].status, 400);
  EXPECT_EQ(answers[1].body, "Unexpected sign-in reply.\n");
  EXPECT_EQ(answers[2].status, 200);
  EXPECT_EQ(answers[2].body, "Signed in. You can close this tab and go back to Rozirozu.\n");
  EXPECT_EQ(shown, opened);
  ASSERT_EQ(yt.issuedRefreshTokens().size(), 1u);
  EXPECT_EQ(*token, yt.issuedRefreshTokens()[0]);
  // One verified challenge and one grant: the stray requests caused no token exchange of their
  // own.
  EXPECT_EQ(yt.pkceVerified(), 1);
  EXPECT_EQ(yt.tokenGrants(), std::vector<std::string>{"authorization_code"});
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(yt.violations().empty()) << yt.violations().front();
  EXPECT_FALSE(log.contains(*token));
}

TEST(SignIn, FailuresEndTheWaitWithClearErrors) {
  fakes::FakeYouTube yt;
  std::string listener;
  // Completes the visit but drops the page's answer, because these cases judge only what Login
  // returns.
  auto visit = [&](const std::string& address) -> base::Status {
    listener = fakes::queryParam(address, "redirect_uri");
    fakes::visitSignIn(address);
    return {};
  };
  // Reports success without visiting anything, which leaves Login waiting for a reply until its
  // scope runs out.
  auto noBrowser = [&](const std::string& address) -> base::Status {
    listener = fakes::queryParam(address, "redirect_uri");
    return {};
  };
  // Passes no callback for showing the address, so Login has to work without one. The 20 seconds
  // are only a ceiling for the cases that are answered at once.
  auto login = [&](const chat::OpenBrowserFn& open, base::Duration timeout = 20s) {
    return chat::Login(chat::Scope::withTimeout(timeout), open, nullptr, kClientID, kSecret, yt.authURL(), yt.tokenURL());
  };

  yt.setDenyConsent(true);
  auto denied = login(visit);
  EXPECT_EQ(denied.error().message, "sign-in failed: access_denied");
  yt.setDenyConsent(false);

  yt.setOmitRefreshToken(true);
  EXPECT_EQ(login(visit).error().message,
            "Google didn't return a refresh token; remove Rozirozu from your Google account's third-party access and "
            "sign in again");
  yt.setOmitRefreshToken(false);

  // The two failures differ in kind as well as in text: the refused grant must not count as
  // temporary, while the 502 must, so that a caller can tell whether trying again makes sense.
  yt.failNextTokenRequests({{400, "invalid_grant", "Bad Request"}});
  auto refused = login(visit);
  EXPECT_EQ(refused.error().message, "YouTube API token: Bad Request");
  EXPECT_FALSE(chat::Temporary(refused.error()));
  yt.failNextTokenRequests({{502, "", ""}});
  auto down = login(visit);
  EXPECT_EQ(down.error().message, "YouTube API token: Bad Gateway");
  EXPECT_TRUE(chat::Temporary(down.error()));

  // Nobody signs in: the scope's time-out ends the wait, and the listener is gone afterwards.
  const auto t0 = std::chrono::steady_clock::now();
  // The wait has to end near 300 ms; the 3 s limit below leaves room for a slow machine and is
  // still far below the default of 20 s.
  auto late = login(noBrowser, 300ms);
  EXPECT_EQ(late.error().message, "context deadline exceeded");
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);
  // The callback stored this address during the timed-out login. Status 0 means that no HTTP
  // answer came back at all.
  EXPECT_EQ(fakes::httpGet(listener).status, 0);
  EXPECT_TRUE(yt.violations().empty()) << yt.violations().front();
}

TEST(SignIn, LoginRunPrintsItsMessagesAndStoresTheToken) {
  fakes::FakeYouTube yt;
  fakes::LogCapture log;
  chat::MemoryCredentialStore store;
  std::ostringstream out;
  chat::LoginRunOptions opts;
  opts.env = clientEnv();
  opts.out = &out;
  opts.store = &store;
  opts.authURL = yt.authURL();
  opts.tokenURL = yt.tokenURL();
  std::string first;
  opts.openBrowser = [&](const std::string& address) -> base::Status {
    first = address;
    // An EXPECT is used because an ASSERT returns without a value, which doesn't compile in a
    // function returning a Status.
    EXPECT_EQ(fakes::visitSignIn(address).status, 200);
    return {};
  };
  ASSERT_TRUE(chat::youtubeLogin(opts).ok());
  // The address is printed even when a browser opens: the opener's own failure is not seen.
  EXPECT_EQ(out.str(),
            "Opening your browser to sign in to YouTube...\n"
            "Open this address in your browser to sign in:\n" +
                first +
                "\n"
                "Signed in. Rozirozu can now post to your stream's chat (with -stream).\n");
  EXPECT_EQ(*store.load(), yt.issuedRefreshTokens().at(0));

  // No browser could be started: the user opens the address by hand.
  std::ostringstream out2;
  // Only the output and the opener change; the store stays the same, so the second run also shows
  // that a stored token is replaced.
  opts.out = &out2;
  // Declared outside the callback because a jthread joins when it is destroyed: as a local of the
  // callback it would hold up the opener's return until the visit was over.
  std::jthread user;
  std::string address;
  opts.openBrowser = [&](const std::string& a) -> base::Status {
    address = a;
    // The address is copied into the thread, which can outlive the reference passed to the
    // callback. The short sleep lets the opener report its error before the visit arrives.
    user = std::jthread([a] {
      std::this_thread::sleep_for(100ms);
      fakes::visitSignIn(a);
    });
    return base::makeError("exec: \"xdg-open\": executable file not found in $PATH");
  };
  ASSERT_TRUE(chat::youtubeLogin(opts).ok());
  EXPECT_EQ(out2.str(),
            "Opening your browser to sign in to YouTube...\n"
            "Open this address in your browser to sign in:\n" +
                address +
                "\n"
                "No browser could be opened (exec: \"xdg-open\": executable file not found in $PATH).\n"
                "Signed in. Rozirozu can now post to your stream's chat (with -stream).\n");
  EXPECT_EQ(*store.load(), yt.issuedRefreshTokens().at(1));  // the new sign-in replaced the old
  for (const auto& t : yt.issuedRefreshTokens()) EXPECT_FALSE(log.contains(t));

  // Only the client id is set. One missing value is enough for the error, and the message names
  // both variables.
  chat::LoginRunOptions missing;
  missing.env = [](std::string_view n) { return n == "YOUTUBE_CLIENT_ID" ? std::string("id") : std::string(); };
  missing.out = &out;
  EXPECT_EQ(chat::youtubeLogin(missing).message(),
            "set YOUTUBE_CLIENT_ID and YOUTUBE_CLIENT_SECRET (a Desktop app OAuth client from the Google Cloud console)");
}

TEST(SignIn, AStoppedSignInEndsAtOnceAndStoresNothing) {
  fakes::FakeYouTube yt;
  struct Case {
    const char* what;
    bool answered;  // the browser's reply came before the stop
  };
  const Case cases[] = {{"stopped while waiting for the browser", false}, {"stopped after the browser answered", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The store and the output are made anew for each case, so nothing from one can hide a failure
    // in the other.
    chat::MemoryCredentialStore store;
    std::ostringstream out;
    std::stop_source interrupt;
    chat::LoginRunOptions opts;
    opts.env = clientEnv();
    opts.out = &out;
    opts.store = &store;
    opts.authURL = yt.authURL();
    opts.tokenURL = yt.tokenURL();
    opts.stop = interrupt.get_token();
    opts.openBrowser = [&](const std::string& address) -> base::Status {
      if (c.answered) {
        EXPECT_EQ(fakes::visitSignIn(address).status, 200);
      }
      // The stop is requested before the opener returns. In the answered case the page has already
      // reported success by then, yet the sign-in must still end as cancelled.
      interrupt.request_stop();  // what the interrupt signal does
      return {};
    };
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(chat::youtubeLogin(opts).message(), "cancelled; nothing was stored");
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 60s);  // not the five-minute wait
    EXPECT_EQ(*store.load(), "");
    EXPECT_EQ(out.str().find("Signed in."), std::string::npos) << out.str();
  }
}

TEST(SignIn, RepliesArrivingWhileTheSignInEndsTouchNothingOfIt) {
  // The loopback server's handlers use the sign-in's state; replies that keep coming while
  // Login returns (a reloaded tab) must be answered or refused by a server that is already gone,
  // never handled against state that is.
  fakes::FakeYouTube yt;
  // Written by the reloading thread and read by the test's own thread, hence atomic.
  std::atomic<bool> refused{false};
  // Declared after the flag it writes to, so it is destroyed first: if an assertion leaves the
  // test early, the jthread is asked to stop and joined while the flag still exists.
  std::jthread reloads;
  auto browser = [&](const std::string& address) -> base::Status {
    const auto answer = fakes::visitSignIn(address);
    EXPECT_EQ(answer.status, 200);
    // The address is captured by copy, as the callback's argument may be gone while the thread
    // still runs; the flag is captured by reference.
    reloads = std::jthread([&, address](std::stop_token stop) {
      const std::string redirect = fakes::queryParam(address, "redirect_uri");
      const std::string state = fakes::queryParam(address, "state");
      // Carries the sign-in's own state, so it is not turned away as a forged reply would be, and
      // reaches further into the handler.
      const std::string reply = redirect + "?state=" + state + "&code=reloaded";
      while (!stop.stop_requested()) {
        if (fakes::httpGet(reply).status == 0) {
          refused = true;
          return;
        }
      }
    });
    return {};
  };
  // Whether a reload meets the listener just as it closes is a matter of timing, so several rounds
  // give it more chances. The flag can be reset here because the previous round's thread has been
  // joined.
  for (int round = 0; round < 5; ++round) {
    refused = false;
    auto token = chat::Login(chat::Scope::withTimeout(30s), browser, nullptr, kClientID, kSecret, yt.authURL(),
                             yt.tokenURL());
    ASSERT_TRUE(token.ok()) << token.error().message;
    // Once Login has returned, the listener is gone: the reloads end refused.
    reloads.join();
    EXPECT_TRUE(refused.load());
  }
  EXPECT_TRUE(yt.violations().empty()) << yt.violations().front();
}

TEST(SignIn, TheBrowserGetsTheAddressAsOneArgumentWithoutAShell) {
  const std::string dir = fakes::makeTempDir("rz-opener");
  const std::string opener = dir + "/xdg-open";
  const std::string record = dir + "/args";
  {
    // The script is closed before it is run, because Linux refuses to execute a file that is still
    // open for writing.
    std::FILE* f = std::fopen(opener.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The doubled percent sign leaves a plain %s for the script's own printf, which writes the
    // number of arguments and then the first one, each on its own line.
    std::fprintf(f, "#!/bin/sh\nprintf '%%s\\n' \"$#\" \"$1\" > '%s'\n", record.c_str());
    std::fclose(f);
    ::chmod(opener.c_str(), 0700);
  }
  // Copied into a string, since the pointer from getenv may no longer be good after setenv.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (dir + ":" + oldPath).c_str(), 1);
  // A shell would run the touch and split the address at the ampersands, the space and the
  // semicolon. The exact record together with the absent file shows that none of this happened.
  const std::string address = "https://accounts.example/auth?a=1&b=$(touch " + dir + "/pwned)&c='x' y;z";
  auto st = chat::openBrowser(address);
  bool recorded = false;
  // The opener writes its record in its own time, so the file is polled for up to 200 times 10 ms,
  // about 2 s. The newline after the count is not enough to go by, hence the look at the length.
  for (int i = 0; i < 200 && !recorded; ++i) {
    recorded = fakes::readFile(record).find('\n') != std::string::npos &&
               fakes::readFile(record).size() > address.size();
    if (!recorded) std::this_thread::sleep_for(10ms);
  }
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_TRUE(st.ok()) << st.message();
  EXPECT_EQ(fakes::readFile(record), "1\n" + address + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir + "/pwned"));
  // Passed on, this would reach xdg-open as an option instead of an address.
  EXPECT_EQ(chat::openBrowser("--help").message(), "not a web address");
  EXPECT_EQ(chat::openBrowser("file:///etc/passwd").message(), "not a web address");
  // xdg-open is looked for on PATH by the system's exec, and its absence is told.
  ::setenv("PATH", (dir + "/empty").c_str(), 1);
  // The message is kept so that PATH can be restored before anything is checked. The PATH set here
  // names only a directory that doesn't exist, so a real xdg-open on the machine is not found.
  const std::string missing = chat::openBrowser("https://accounts.example/auth").message();
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(missing, "exec: \"xdg-open\": executable file not found in $PATH");
  fakes::removeTree(dir);
}

TEST(SignIn, StoredTokenComesFromTheStoreElseTheOlderFile) {
  const std::string dir = fakes::makeTempDir("rz-token");
  const std::string file = dir + "/youtube-token.json";
  chat::MemoryCredentialStore store;
  EXPECT_EQ(chat::storedRefreshToken(store, file), "");
  {
    std::FILE* f = std::fopen(file.c_str(), "w");
    std::fputs("{\"refresh_token\": \"1//older\"}\n", f);
    std::fclose(f);
  }
  EXPECT_EQ(chat::storedRefreshToken(store, file), "1//older");
  // The file still holds the older token, so the next check shows that the store goes first.
  ASSERT_TRUE(store.save("1//kept").ok());
  EXPECT_EQ(chat::storedRefreshToken(store, file), "1//kept");
  {
    std::FILE* f = std::fopen(file.c_str(), "w");
    // Good JSON with a number where a string belongs. The file is read directly below, because
    // through storedRefreshToken the kept token would answer first.
    std::fputs("{\"refresh_token\": 42}", f);
    std::fclose(f);
  }
  EXPECT_EQ(chat::readSavedToken(file), "");
  fakes::removeTree(dir);
}

}  // namespace
