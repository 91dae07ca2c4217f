// Going live with the real binary: the real ffmpeg publishing to a real RTMP receiver on
// 127.0.0.1, and the live chat against the stand-in video service, also on 127.0.0.1.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>

#include "fakes/fake_youtube.h"
#include "fakes/process_util.h"
#include "fakes/rtmp_listener.h"
#include "harness.h"

using namespace e2e;

namespace {

const std::string kVideo = "dQw4w9WgXcQ";
const std::string kChatID = "Cg0KC2RRdzR3OVdnWGNRKicKGFVDX";
// The secrets have distinctive values, so that searching the game's output and log for them can't
// match ordinary text.
const std::string kApiKey = "AIzaSy-e2e-secret-api-key";
const std::string kRefresh = "1//e2e-secret-refresh";

// In pixels from the image's top left corner, the order in which ImageMagick's crop takes its
// offset.
struct Region {
  int x, y, w, h;
};
// Pixels of a region of a PNG within `tol` of a colour in every component.
int pixelsNear(const fs::path& png, Region r, Rgb c, int tol) {
  // The txt: format prints one line per pixel with its position and colour, and a depth of 8 keeps
  // the components within 0..255. If convert fails, the output is empty and the count is 0.
  const std::string out = capture("timeout 30 convert " + png.string() + " -crop " + std::to_string(r.w) + "x" +
                                  std::to_string(r.h) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y) +
                                  " +repage -depth 8 txt:- 2>/dev/null");
  std::istringstream lines(out);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    // The header line starts with "#"; a pixel's components follow the first parenthesis. Reading
    // three numbers is enough, so an alpha value after them does no harm.
    const auto open = line.find('(');
    if (line.empty() || line[0] == '#' || open == std::string::npos) continue;
    Rgb p;
    if (std::sscanf(line.c_str() + open, "(%d,%d,%d", &p.r, &p.g, &p.b) != 3) continue;
    // The tolerance holds for each component on its own: with {200, 0, 0} and 30, red may be 170
    // to 230, and green and blue up to 30.
    if (std::abs(p.r - c.r) <= tol && std::abs(p.g - c.g) <= tol && std::abs(p.b - c.b) <= tol) ++n;
  }
  return n;
}

// Video packets the receiver has written so far.
int videoPackets(const fs::path& flv) {
  // Counts by reading through the file, which works while it is still being written. Without
  // usable output atoi gives 0, so callers can poll before the first packet is there.
  const std::string out = capture("timeout 30 ffprobe -v error -count_packets -select_streams v:0 -show_entries "
                                  "stream=nb_read_packets -of csv=p=0 " + flv.string() + " 2>/dev/null");
  return std::atoi(out.c_str());
}

// The error_code overload doesn't throw, so a file that doesn't exist yet simply counts as empty
// while a test polls.
std::uintmax_t fileSize(const fs::path& p) {
  std::error_code ec;
  const auto n = fs::file_size(p, ec);
  return ec ? 0 : n;
}

void writeStreamText(const fs::path& dataDir, const std::string& text) {
  fs::create_directories(dataDir);
  std::ofstream(dataDir / "stream.txt") << text;
}

}  // namespace

TEST(BroadcastEndToEnd, GoesLiveLetterboxedWithoutTheBadgeAndOffAndOnAgain) {
  Xvfb x;
  ASSERT_TRUE(x.ok());
  TempHome home;
  // Both receivers use this port in turn, and it also picks out this test's encoder among the
  // processes at the end.
  const int port = fakes::freeLoopbackPort();
  const std::string key = "e2e-secret-stream-key";
  const std::string url = "rtmp://127.0.0.1:" + std::to_string(port) + "/live2/" + key;
  const fs::path first = home.path() / "first.flv", second = home.path() / "second.flv";
  auto rx = std::make_unique<fakes::RtmpListener>(port, "live2/" + key, first.string());
  // The receiver must be listening before the game starts, because -go-live publishes without
  // waiting for a key.
  ASSERT_TRUE(rx->waitListening(20s));
  writeStreamText(home.path() / ".config" / "Rozirozu", "banner: Banner of the e2e test\n");
  GameProcess game(home.path(), x.display(), {"-stream", "-go-live"}, {{"STREAM_URL", url}});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  ASSERT_TRUE(game.waitForLog("Streaming started: 1280x720 @ 30 fps, 4000 kbps, libx264", 30s)) << game.log();
  ASSERT_TRUE(rx->waitConnected(30s)) << game.log();
  // 60 packets are two seconds at 30 fps, which makes sure that the frame taken from the recording
  // further down exists.
  ASSERT_TRUE(waitUntil([&] { return videoPackets(first) >= 60; }, 60s)) << game.log();
  // The window shows the LIVE badge at the top left.
  const fs::path shot = game.windowShot(win, "broadcast-live");
  // The badge lies within x 32..112 and y 10..40 of the window. This positive check gives meaning
  // to the later one that finds no badge in the stream.
  EXPECT_GT(pixelsNear(shot, {32, 10, 80, 30}, {200, 0, 0}, 30), 100);

  // Off air: the receiver sees its publisher go.
  ASSERT_TRUE(game.keyUntilLog(win, "ctrl+y", "Streaming stopped after")) << game.log();
  // Waiting for the exit means the recording is no longer being written when it is probed. It also
  // frees the port: the second listener is constructed before the first object is destroyed.
  ASSERT_TRUE(rx->waitExit(30s).has_value());
  const std::string streams = fakes::probeStreams(first.string());
  EXPECT_NE(streams.find("\"codec_name\": \"h264\""), std::string::npos) << streams;
  EXPECT_NE(streams.find("\"width\": 1280"), std::string::npos) << streams;
  EXPECT_NE(streams.find("\"height\": 720"), std::string::npos) << streams;
  EXPECT_NE(streams.find("\"r_frame_rate\": \"30/1\""), std::string::npos) << streams;
  EXPECT_NE(streams.find("\"codec_name\": \"aac\""), std::string::npos) << streams;
  EXPECT_NE(streams.find("\"sample_rate\": \"44100\""), std::string::npos) << streams;
  EXPECT_NE(streams.find("\"channels\": 2"), std::string::npos) << streams;

  // A decoded frame: the 1280x800 window scaled by 0.9 leaves 64-pixel black bars left and
  // right; the banner is there, the badge is not.
  const fs::path frame = home.path() / "frame.png";
  // Takes the first frame with an index of 45 or more, 1.5 seconds in. The comma is escaped
  // because ffmpeg would otherwise read it as the start of another filter.
  capture("timeout 60 ffmpeg -v error -i " + first.string() + " -vf \"select=gte(n\\,45)\" -frames:v 1 -y " +
          frame.string());
  ASSERT_TRUE(fs::exists(frame));
  // 1280 x 0.9 is 1152, and half of the remaining 128 is 64. Only 60 columns are checked on each
  // side, leaving 4 pixels for the encoder's blur at the edge; within them every pixel has to be
  // nearly black.
  EXPECT_EQ(pixelsNear(frame, {0, 0, 60, 720}, {0, 0, 0}, 12), 60 * 720);
  EXPECT_EQ(pixelsNear(frame, {1220, 0, 60, 720}, {0, 0, 0}, 12), 60 * 720);
  // The lower right part of the picture, ending at x 1216 where the scaled window ends. The colour
  // is matched loosely since the video is compressed.
  EXPECT_GT(pixelsNear(frame, {640, 620, 576, 100}, {60, 40, 110}, 25), 200);
  // In the stream the badge would lie at about x 93..165 and y 9..36, well inside this region. The
  // exact counts above have already shown that the frame can be read, so 0 doesn't come from a
  // failed conversion.
  EXPECT_EQ(pixelsNear(frame, {64, 0, 160, 50}, {200, 0, 0}, 30), 0);

  // On air again, to a new receiver.
  rx = std::make_unique<fakes::RtmpListener>(port, "live2/" + key, second.string());
  ASSERT_TRUE(rx->waitListening(20s));
  ASSERT_TRUE(game.keyUntilLog(win, "ctrl+y", "Streaming started: ")) << game.log();
  ASSERT_TRUE(rx->waitConnected(30s)) << game.log();
  // The size is enough here, since the streams were probed in the first recording: at 4000 kbps,
  // 50,000 bytes are about a tenth of a second.
  ASSERT_TRUE(waitUntil([&] { return fileSize(second) > 50'000; }, 60s)) << game.log();

  // An interrupt while live ends the program cleanly, and no encoder is left.
  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(30s), 0) << game.log();
  // The brackets keep pgrep from finding the shell that runs it: the pattern matches "pipe:0", but
  // its own text reads "pipe[:]0". pgrep fails when nothing matches, which "|| true" covers.
  EXPECT_EQ(capture("pgrep -f 'pipe[:]0.*127.0.0.1:" + std::to_string(port) + "' || true"), "");
  for (const std::string& text : {game.out(), game.err(), game.log()}) EXPECT_EQ(text.find(key), std::string::npos);
}

TEST(BroadcastEndToEnd, WithoutStreamCtrlYDoesNothingAndARefusedKeyEndsTheStart) {
  Xvfb x;
  ASSERT_TRUE(x.ok());
  {
    TempHome home;
    GameProcess game(home.path(), x.display(), {"-debug"});
    const std::string win = game.windowId(30s);
    ASSERT_FALSE(win.empty()) << game.err();
    ASSERT_TRUE(game.waitForLog("Update: Frame 60,", 20s));
    // Nothing is logged for this key, so there is nothing to wait for. The pause sent after it
    // serves as the marker: once that is reported, the earlier key has had its turn and the log
    // can be searched.
    game.keys(win, {"ctrl+y"});
    ASSERT_TRUE(game.keyUntilLog(win, "p", "Paused: true")) << game.log();
    EXPECT_EQ(game.log().find("Stream"), std::string::npos);
    EXPECT_EQ(game.log().find("LIVE"), std::string::npos);
    game.signal(SIGINT);
    EXPECT_EQ(game.waitExit(20s), 0);
  }
  {
    TempHome home;
    fakes::FakeYouTube yt;
    yt.setApiKey("the-right-key");
    yt.addVideo(kVideo, true, kChatID);
    // The key given to the game is not the one the service expects. No receiver is started for the
    // stream address, because the game has to give up over the chat first.
    GameProcess game(home.path(), x.display(), {"-stream"},
                     {{"STREAM_URL", "rtmp://127.0.0.1:9/live2/e2e-secret-stream-key"},
                      {"YOUTUBE_CHAT", kVideo},
                      {"YOUTUBE_API_KEY", kApiKey},
                      {"YOUTUBE_API_URL", yt.baseURL()}});
    EXPECT_EQ(game.waitExit(30s), 1);
    // Standard error and the log are searched together, so the message may appear in either.
    EXPECT_NE((game.err() + game.log()).find("Can't read YouTube chat: "), std::string::npos) << game.err();
    for (const std::string& text : {game.out(), game.err(), game.log()}) {
      EXPECT_EQ(text.find(kApiKey), std::string::npos) << text;
      EXPECT_EQ(text.find("e2e-secret-stream-key"), std::string::npos) << text;
    }
  }
}

TEST(BroadcastEndToEnd, ViewersSteerThePondAndTheGamePostsBack) {
  Xvfb x;
  ASSERT_TRUE(x.ok());
  TempHome home;
  fakes::FakeYouTube yt;
  yt.setApiKey(kApiKey);
  yt.addChat(kChatID);
  yt.addVideo(kVideo, true, kChatID);
  yt.addRefreshToken(kRefresh);
  // Written before reading starts: history, never run.
  yt.addMessages(kChatID, {{"textMessageEvent", "UCold", "Old", "!food A1"}});
  const fs::path data = home.path() / ".config" / "Rozirozu";
  std::string text;
  // Twenty lines are posted each time the game goes live, so three rounds make exactly the 60
  // posts after which the fourth is refused.
  for (int i = 1; i <= 20; ++i) text += "chat: line " + std::to_string(i) + "\n";
  writeStreamText(data, text);
  // Has to be in place before the game starts: posting gets its access tokens with this refresh
  // token, without a sign-in in the test.
  std::ofstream(data / "youtube-token.json") << "{\"refresh_token\": \"" << kRefresh << "\"}";
  const int port = fakes::freeLoopbackPort();
  // No receiver is started on this port; the test follows the chat and the log, not the video.
  GameProcess game(home.path(), x.display(), {"-stream", "-go-live", "-debug"},
                   {{"STREAM_URL", "rtmp://127.0.0.1:" + std::to_string(port) + "/live2/e2e-secret-stream-key"},
                    {"YOUTUBE_CHAT", kVideo},
                    {"YOUTUBE_API_KEY", kApiKey},
                    {"YOUTUBE_API_URL", yt.baseURL()},
                    {"YOUTUBE_TOKEN_URL", yt.tokenURL()},
                    {"YOUTUBE_CLIENT_ID", "test-client.apps.example"},
                    {"YOUTUBE_CLIENT_SECRET", "test-client-secret"}});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  ASSERT_TRUE(game.waitForLog("Chat posting: on while live", 20s)) << game.log();
  // New messages may be added only after this line. Any added earlier could count as history and
  // would never run.
  ASSERT_TRUE(game.waitForLog("Chat: reading live chat", 30s)) << game.log();

  auto texts = [&] {
    std::vector<std::string> out;
    for (const auto& p : yt.posts()) out.push_back(p.text);
    return out;
  };
  auto lines = [](int from, int to) {
    std::vector<std::string> out;
    for (int r = from; r <= to; ++r)
      for (int i = 1; i <= 20; ++i) out.push_back("line " + std::to_string(i));
    return out;
  };
  ASSERT_TRUE(waitUntil([&] { return yt.posts().size() >= 20; }, 30s)) << game.log();

  // A viewer's name with a line break, made to look like a separate log entry. The log has to show
  // the break as a backslash and an n, keeping it all on one line.
  const char* br = "Bo\n2026/01/01 10:00:00 Chat: forged";
  yt.addMessages(kChatID, {{"textMessageEvent", "UC1", "Mia", "!food C4"},
                           {"textMessageEvent", "UC1", "Mia", "!FOOD c4"},
                           {"textMessageEvent", "UC1", "Mia", "!mud B2"},
                           {"textMessageEvent", "UC2", "Cy", "!food I9"},
                           {"textMessageEvent", "UC3", br, "!swarm"}});
  // The last message of the batch is awaited, so that one copy of the log serves the checks on the
  // others too.
  ASSERT_TRUE(game.waitForLog("Chat: Bo\\n2026/01/01 10:00:00 Chat: forged: \"!swarm\" (ran)", 30s)) << game.log();
  const std::string log = game.log();
  EXPECT_NE(log.find("Chat: Mia: \"!food C4\" (ran)"), std::string::npos) << log;
  EXPECT_NE(log.find("Chat: Mia: \"!FOOD c4\" (ignored: unknown, invalid or cooling down)"), std::string::npos);
  EXPECT_NE(log.find("Chat: Mia: \"!mud B2\" (ran)"), std::string::npos);
  EXPECT_NE(log.find("Chat: Cy: \"!food I9\" (ignored: unknown, invalid or cooling down)"), std::string::npos);
  EXPECT_EQ(log.find("\"!food A1\""), std::string::npos) << "history never runs";
  // A single occurrence shows that the name did not also get a line of its own.
  EXPECT_EQ(occurrences(log, "forged"), 1);

  // Paused, a command is dropped for good.
  ASSERT_TRUE(game.keyUntilLog(win, "p", "Paused: true")) << game.log();
  yt.addMessages(kChatID, {{"textMessageEvent", "UC4", "Di", "!food D3"}});
  ASSERT_TRUE(game.waitForLog("Chat: Di: \"!food D3\" (dropped: paused)", 30s)) << game.log();
  ASSERT_TRUE(game.keyUntilLog(win, "p", "Paused: false")) << game.log();
  yt.addMessages(kChatID, {{"textMessageEvent", "UC4", "Di", "!food E2"}});
  // Once this later command has run, the one sent during the pause has had its chance, so its
  // absence below means it was dropped and not merely late.
  ASSERT_TRUE(game.waitForLog("Chat: Di: \"!food E2\" (ran)", 30s)) << game.log();
  EXPECT_EQ(game.log().find("\"!food D3\" (ran)"), std::string::npos);

  // Off and on: the chat lines again, with the token of the first going-live.
  ASSERT_TRUE(game.keyUntilLog(win, "ctrl+y", "Chat: stopped")) << game.log();
  ASSERT_TRUE(game.keyUntilLog(win, "ctrl+y", "Chat: starting")) << game.log();
  ASSERT_TRUE(waitUntil([&] { return yt.posts().size() >= 40; }, 30s)) << game.log();
  // Still a single grant after going live twice: the access token was reused. The whole list is
  // compared, so an extra refresh would fail too.
  EXPECT_EQ(yt.tokenGrants(), std::vector<std::string>{"refresh_token"});

  // The access token stops working: one refresh, one retry, and posting goes on.
  yt.revokeAccessTokens();
  ASSERT_TRUE(game.keyUntilLog(win, "ctrl+y", "Chat: stopped")) << game.log();
  ASSERT_TRUE(game.keyUntilLog(win, "ctrl+y", "Chat: starting")) << game.log();
  ASSERT_TRUE(waitUntil([&] { return yt.posts().size() >= 60; }, 30s)) << game.log();
  EXPECT_EQ(yt.tokenGrants(), (std::vector<std::string>{"refresh_token", "refresh_token"}));
  // Compares texts and order, not just the number: the post refused for its revoked token was sent
  // again, with no line lost, doubled or moved.
  EXPECT_EQ(texts(), lines(1, 3));

  // The 61st post of the posting day is refused.
  ASSERT_TRUE(game.keyUntilLog(win, "ctrl+y", "Chat: stopped")) << game.log();
  ASSERT_TRUE(game.keyUntilLog(win, "ctrl+y", "Chat: starting")) << game.log();
  ASSERT_TRUE(game.waitForLog("Chat posting: today's posts are used up", 30s)) << game.log();
  // The service still has 60 posts, so nothing more was accepted after the limit.
  EXPECT_EQ(yt.posts().size(), 60u);

  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(30s), 0) << game.log();
  EXPECT_TRUE(yt.violations().empty());
  for (const std::string& t : {game.out(), game.err(), game.log()}) {
    EXPECT_EQ(t.find(kApiKey), std::string::npos);
    EXPECT_EQ(t.find(kRefresh), std::string::npos);
    EXPECT_EQ(t.find("e2e-secret-stream-key"), std::string::npos);
    for (const auto& access : yt.issuedAccessTokens()) EXPECT_EQ(t.find(access), std::string::npos);
  }
}
