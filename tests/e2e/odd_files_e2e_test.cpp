// Files of the data folder that are no files to read (a FIFO no one writes, a link to the
// endless /dev/zero) neither hold up the start nor the end of the real game.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include "fakes/fake_youtube.h"
#include "fakes/process_util.h"
#include "harness.h"

using namespace e2e;

TEST(OddFilesEndToEnd, FifosAndAnEndlessFileNeitherHoldTheStartNorTheEnd) {
  Xvfb x;
  ASSERT_TRUE(x.ok());
  TempHome home;
  const std::string video = "dQw4w9WgXcQ", chatID = "Cg0KC2RRdzR3OVdnWGNRKicKGFVDX", apiKey = "AIzaSy-e2e-odd-files";
  fakes::FakeYouTube yt;
  yt.setApiKey(apiKey);
  yt.addChat(chatID);
  yt.addVideo(video, true, chatID);
  const fs::path data = home.path() / ".config" / "Rozirozu";
  fs::create_directories(data / "chatter");
  for (const char* name :
       {"settings.json", "favorites.json", "save.json", "youtube-token.json", "chatter/chatter.en.txt"})
    ASSERT_EQ(mkfifo((data / name).c_str(), 0600), 0) << name;
  fs::create_symlink("/dev/zero", data / "leaderboard.json");

  // Streaming, so that the older token file is read too (the stream itself never goes live).
  GameProcess game(home.path(), x.display(), {"-stream", "-debug"},
                   {{"STREAM_URL", "rtmp://127.0.0.1:" + std::to_string(fakes::freeLoopbackPort()) + "/live2/k"},
                    {"YOUTUBE_CHAT", video},
                    {"YOUTUBE_API_KEY", apiKey},
                    {"YOUTUBE_API_URL", yt.baseURL()},
                    {"YOUTUBE_TOKEN_URL", yt.tokenURL()},
                    {"YOUTUBE_CLIENT_ID", "test-client.apps.example"},
                    {"YOUTUBE_CLIENT_SECRET", "test-client-secret"}});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.log();
  ASSERT_TRUE(game.waitForLog("Chat posting: off (not signed in", 30s)) << game.log();
  for (const char* name : {"settings.json", "favorites.json", "leaderboard.json", "youtube-token.json", "chatter.en.txt"})
    EXPECT_NE(game.log().find(std::string(name) + " is not a regular file"), std::string::npos) << name << "\n"
                                                                                                  << game.log();
  // The saved world is read when asked for: refused at once as well.
  ASSERT_TRUE(game.keyUntilLog(win, "ctrl+l", "Error loading game:")) << game.log();
  EXPECT_NE(game.log().find("save.json is not a regular file"), std::string::npos) << game.log();

  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(30s), 0) << game.log();
  // The board of the run took the place of the link.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data / "leaderboard.json")));
}
