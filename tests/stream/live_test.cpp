// The streamer with the real encoder, publishing to a real RTMP receiver on 127.0.0.1.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <thread>

#include "base/value_text.h"
#include "base/json.h"
#include "fakes/log_capture.h"
#include "fakes/process_util.h"
#include "fakes/rtmp_listener.h"
#include "stream/streamer.h"

using namespace std::chrono_literals;

namespace {

// Fixture for runs against a real receiver: each test gets its own scratch directory and loopback
// port, and config(), url() and the listeners all meet on port_ and key_. Start() only launches
// the streamer; the pictures come from feed(), which runs on its own thread until the streamer
// refuses a frame, the fixture stops it or its frame limit is reached.
class LiveStream : public ::testing::Test {
 protected:
  void SetUp() override {
    stream::ignoreSigpipe();
    dir_ = fakes::makeTempDir("rz-stream");
    ASSERT_FALSE(dir_.empty());
    port_ = fakes::freeLoopbackPort();
  }
  void TearDown() override {
    // Assigning an empty jthread requests a stop on the running feeder and joins it, which takes
    // about one 33 ms sleep at most once no write is in progress.
    feeder_ = {};
    fakes::removeTree(dir_);
  }

  // STREAM_URL only (no key variable), so the key inside the URL is what must be masked.
  stream::Config config() {
    std::map<std::string, std::string> env = {{"STREAM_URL", url()}};
    // The lookup answers an unset variable with an empty string, so variables of the machine
    // running the test cannot leak into the configuration.
    auto [cfg, st] = stream::ConfigFromEnv([&](std::string_view n) {
      auto it = env.find(std::string(n));
      return it == env.end() ? std::string() : it->second;
    });
    EXPECT_TRUE(st.ok()) << st.message();
    // Width and height must stay positive and even, or the streamer refuses the configuration.
    // expectBroadcastIn compares the received video with these same values.
    cfg.Width = 160;
    cfg.Height = 90;
    cfg.VideoBitrateKbps = 300;
    return cfg;
  }
  std::string url() const { return "rtmp://127.0.0.1:" + std::to_string(port_) + "/live2/" + key_; }

  // Hands the streamer a changing frame 30 times a second, like the game does.
  void feed(stream::ResilientStreamer& s) {
    feeder_ = std::jthread([&s](std::stop_token stop) {
      std::vector<std::uint8_t> frame(s.config().frameSize());
      // The cap of 1800 frames, about a minute at 33 ms each, ends the thread even if nobody stops
      // it.
      for (int n = 0; !stop.stop_requested() && n < 30 * 60; ++n) {
        for (std::size_t i = 0; i < frame.size(); i += 4) {
          // The first byte of each pixel moves by 5 per frame and wraps at 256 (frame 51 gives
          // 255, frame 52 gives 4), so consecutive frames always differ.
          frame[i] = static_cast<std::uint8_t>(n * 5);
          frame[i + 1] = static_cast<std::uint8_t>(i / 7);
          frame[i + 2] = 128;
          frame[i + 3] = 255;
        }
        // Once the streamer is closed WriteFrame returns an error, so Close() also ends the
        // feeder.
        if (!s.WriteFrame(frame).ok()) return;
        std::this_thread::sleep_for(33ms);
      }
    });
  }

  // Polls every 20 ms until the file holds at least `bytes`; a file the receiver has not created
  // yet just means waiting on.
  static bool waitGrowing(const std::string& file, std::uintmax_t bytes, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
      std::error_code ec;
      if (std::filesystem::exists(file, ec) && std::filesystem::file_size(file, ec) >= bytes) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  // Call this only after the listener has exited, so that the recording is complete. A failed
  // ASSERT here leaves only this helper, and the calling test goes on.
  void expectBroadcastIn(const std::string& file, const stream::Config& cfg) {
    auto doc = base::parseJson(fakes::probeStreams(file));
    ASSERT_TRUE(doc.ok());
    bool video = false, audio = false;
    for (const auto& s : (*doc)["streams"]) {
      if (s.value("codec_type", "") == "video") {
        video = true;
        EXPECT_EQ(s.value("codec_name", ""), "h264");
        EXPECT_EQ(s.value("width", 0), cfg.Width);
        EXPECT_EQ(s.value("height", 0), cfg.Height);
        // The rate is reported as a fraction, so an FPS of 30 is expected as "30/1".
        EXPECT_EQ(s.value("r_frame_rate", ""), std::to_string(cfg.FPS) + "/1");
      } else if (s.value("codec_type", "") == "audio") {
        audio = true;
        EXPECT_EQ(s.value("codec_name", ""), "aac");
        EXPECT_EQ(s.value("sample_rate", ""), "44100");
        EXPECT_EQ(s.value("channels", 0), 2);
      }
    }
    // Both kinds must be present: the feeder supplies pictures only, yet the broadcast has to
    // carry an audio track too.
    EXPECT_TRUE(video && audio) << doc->dump();
  }

  std::string dir_;
  int port_ = 0;
  // Distinctive enough that finding it anywhere in the log means the key was printed.
  const std::string key_ = "kq7z-r2m8-w4ve-sekr";
  std::jthread feeder_;
};

TEST_F(LiveStream, PublishesH264AndAacAndClosesCleanly) {
  fakes::LogCapture log;
  const auto cfg = config();
  auto s = stream::NewResilientStreamer(cfg);
  ASSERT_TRUE(s.ok());
  auto& streamer = **s;
  // Nobody listens yet: the first encoder run fails and prints the URL, key and all.
  streamer.Start();
  feed(streamer);
  // The failed run has to be in the log before a listener exists, because the masking checks at
  // the end rely on its output.
  ASSERT_TRUE(log.waitFor("[Streamer] Reconnecting in 1s", 10s));

  const std::string out = dir_ + "/received.flv";
  fakes::RtmpListener ingest(port_, "live2/" + key_, out, dir_ + "/ingest.log");
  ASSERT_TRUE(ingest.waitListening(5s));
  // Bytes in the recording show that media is arriving, which an accepted connection alone would
  // not.
  ASSERT_TRUE(waitGrowing(out, 3000, 15s)) << log.all();
  std::this_thread::sleep_for(1500ms);

  const auto t0 = std::chrono::steady_clock::now();
  streamer.Close();
  const auto took = std::chrono::steady_clock::now() - t0;
  EXPECT_LT(took, 6s);
  EXPECT_EQ(ingest.waitExit(10s), std::optional<int>(0));  // the publisher left cleanly
  EXPECT_TRUE(fakes::childrenNamed("ffmpeg").empty());
  expectBroadcastIn(out, cfg);

  EXPECT_TRUE(log.contains("[ffmpeg] "));  // the refused connection was logged...
  EXPECT_TRUE(log.contains("/live2/****"));
  EXPECT_FALSE(log.contains(key_)) << log.all();  // ...without the key
  std::printf("[ figures ] Close of a live stream: %s\n",
              base::durationText(std::chrono::duration_cast<std::chrono::milliseconds>(took)).c_str());
}

TEST_F(LiveStream, ReconnectsWhenTheIngestComesBack) {
  fakes::LogCapture log;
  const auto cfg = config();
  const std::string first = dir_ + "/first.flv", second = dir_ + "/second.flv";
  auto ingest = std::make_unique<fakes::RtmpListener>(port_, "live2/" + key_, first);
  ASSERT_TRUE(ingest->waitListening(5s));
  auto s = stream::NewResilientStreamer(cfg);
  ASSERT_TRUE(s.ok());
  auto& streamer = **s;
  streamer.Start();
  feed(streamer);
  ASSERT_TRUE(waitGrowing(first, 3000, 15s)) << log.all();

  // The ingest goes away, and comes back a moment later.
  ingest->kill();
  const auto lost = std::chrono::steady_clock::now();
  // The second listener starts only after the first run is reported as ended, so whatever connects
  // to it belongs to a later run.
  ASSERT_TRUE(log.waitFor("[Streamer] Stream ended after", 15s)) << log.all();
  ingest = std::make_unique<fakes::RtmpListener>(port_, "live2/" + key_, second);
  ASSERT_TRUE(ingest->waitListening(5s));
  ASSERT_TRUE(ingest->waitConnected(20s)) << log.all();
  // Covers noticing the loss, the reconnect delay and the new connection. It is printed as a
  // figure, not checked against a bound.
  const auto back = std::chrono::steady_clock::now() - lost;
  ASSERT_TRUE(waitGrowing(second, 3000, 20s)) << log.all();

  EXPECT_TRUE(log.contains("[Streamer] Reconnecting in 1s"));
  // At least two, not exactly two: a restart may fail before the second listener is up and be
  // tried again.
  EXPECT_GE(log.count("[Streamer] Starting FFmpeg..."), 2);
  std::this_thread::sleep_for(1s);
  streamer.Close();
  EXPECT_EQ(ingest->waitExit(10s), std::optional<int>(0));
  EXPECT_TRUE(fakes::childrenNamed("ffmpeg").empty());
  expectBroadcastIn(second, cfg);
  EXPECT_FALSE(log.contains(key_)) << log.all();
  if (std::getenv("RZ_SHOW_LOG")) std::printf("%s", log.all().c_str());
  std::printf("[ figures ] Ingest lost to the encoder connected again: %s\n",
              base::durationText(std::chrono::duration_cast<std::chrono::milliseconds>(back)).c_str());
}

TEST_F(LiveStream, CloseReturnsInTimeWhileTheIngestNeverAnswers) {
  // A listener that accepts connections into its backlog and never speaks: the encoder hangs in
  // the RTMP handshake, stops reading its input, and the sender blocks in the pipe.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port_));
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // The kernel completes TCP connections for a listening socket without accept() being called, so
  // the encoder connects and then waits for a reply that never comes.
  ASSERT_EQ(::listen(fd, 4), 0);

  fakes::LogCapture log;
  auto s = stream::NewResilientStreamer(config());
  ASSERT_TRUE(s.ok());
  auto& streamer = **s;
  streamer.Start();
  feed(streamer);
  // Gives the encoder time to connect and the sender time to get stuck before Close() is timed.
  std::this_thread::sleep_for(1500ms);
  const auto t0 = std::chrono::steady_clock::now();
  streamer.Close();
  const auto took = std::chrono::steady_clock::now() - t0;
  ::close(fd);
  // The grace second and the five for the encoder add up to 6 s, which leaves 2 s for the kill and
  // a slow machine.
  EXPECT_LT(took, 8s);  // one second of grace, at most five for the encoder to end, then the kill
  EXPECT_TRUE(fakes::childrenNamed("ffmpeg").empty());
  EXPECT_FALSE(log.contains(key_));
  std::printf("[ figures ] Close while the ingest never answers: %s\n",
              base::durationText(std::chrono::duration_cast<std::chrono::milliseconds>(took)).c_str());
}

}  // namespace
