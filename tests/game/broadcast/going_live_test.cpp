// Going live and off air again and again, as a streamer does over a long day: the broadcast's
// streamer and the chat's reader and poster are released each time, and the health line says
// what the stream can no longer do.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "chat/poster.h"
#include "chat/reader.h"
#include "fakes/fake_youtube.h"
#include "fakes/log_capture.h"
#include "game/broadcast/broadcast.h"
#include "game/broadcast/viewer_chat.h"
#include "stream/encoder.h"

using namespace std::chrono_literals;

namespace {

const std::string kChat = "Cg0KC2RRdzR3OVdnWGNRKicKGFVDX";

stream::Config smallConfig() {
  stream::Config c = stream::DefaultConfig();
  c.StreamURL = "rtmp://127.0.0.1:1/live2/stand-in-stream-key";
  c.StreamKey = "stand-in-stream-key";
  c.Width = 4;
  c.Height = 2;
  return c;
}

// An encoder that takes every frame and runs until it is closed.
class TakingEncoder final : public stream::EncoderRun {
 public:
  base::Status write(const std::uint8_t*, std::size_t) override { return {}; }
  bool done() const override { return false; }
  std::string waitError() const override { return "<nil>"; }
  void close() override {}
  void release() override {}
};

// This process's threads, and a field of /proc/self/status in kB.
int threadCount() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}
long statusKb(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  return -1;
}

template <class F>
bool waitUntil(F cond, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!cond()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

TEST(GoingOffAir, FiftyOffOnCyclesKeepThreadsAndAddressSpaceFlat) {
  fakes::FakeYouTube yt;
  yt.addChat(kChat);
  yt.addRefreshToken("1//stored-refresh");
  game::ViewerChat chat;
  chat.useClient(std::make_shared<chat::Client>("test-api-key", kChat, yt.baseURL()));
  chat::OAuthConfig oauth{"test-client.apps.example", "test-client-secret", yt.authURL(), yt.tokenURL()};
  chat.usePoster(std::make_shared<chat::Poster>(oauth, "1//stored-refresh", yt.baseURL()));
  game::Broadcast broadcast;
  broadcast.enableWith(smallConfig());
  broadcast.streamerOptions.starter = [](const stream::Config&) -> base::Result<std::unique_ptr<stream::EncoderRun>> {
    return std::unique_ptr<stream::EncoderRun>(new TakingEncoder);
  };
  fakes::LogCapture log;  // keeps the run's lines out of the test's output

  // One going live (the reader has polled the chat) and off air, as Ctrl+Y twice does.
  auto cycle = [&] {
    const int polls = yt.pollCount();
    ASSERT_TRUE(broadcast.start(base::systemClock().now()).ok());
    chat.start(base::systemClock().now(), {});
    ASSERT_TRUE(waitUntil([&] { return yt.pollCount() > polls; }, 10s));
    broadcast.stop(base::systemClock().now());
    chat.stop();
  };
  // The first cycles set up what lives for the whole run (the allocator's arenas, the stand-in's
  // workers); from then on, each cycle must give back what it took.
  for (int i = 0; i < 10; ++i) cycle();
  const int threads0 = threadCount();
  const long vm0 = statusKb("VmSize"), rss0 = statusKb("VmRSS");
  for (int i = 10; i < 50; ++i) cycle();
  const int threads1 = threadCount();
  const long vm1 = statusKb("VmSize"), rss1 = statusKb("VmRSS");
  std::printf("[ figures ] 40 off/on cycles after 10: threads %d -> %d, VmSize %ld -> %ld kB, VmRSS %ld -> %ld kB; "
              "%zu chat runs and %d streamers still ending\n",
              threads0, threads1, vm0, vm1, rss0, rss1, chat.stoppedRuns(), broadcast.closing());

  // Each cycle made four threads with a stack of 8 MiB each (reader, poster, streamer, closer):
  // kept, 40 cycles would add 160 threads' stacks, 1.25 GiB.
  EXPECT_LE(threads1 - threads0, 6);
  // Room for one more allocator arena (64 MiB reserved when a new thread first allocates) and
  // AddressSanitizer's own mappings, still far below the stacks kept runs would hold.
  EXPECT_LT(vm1 - vm0, 20 * 8 * 1024) << "kB of address space added by 40 cycles";
  EXPECT_LE(chat.stoppedRuns(), 2u);
  chat.shutdown();
  broadcast.shutdown(base::systemClock().now());
}

TEST(GoingOffAir, TheHealthLineSaysWhenTheEncoderIsDownAndTheClosingLineCountsRepeats) {
  fakes::LogCapture log;
  game::Broadcast broadcast;
  broadcast.enableWith(smallConfig());
  broadcast.streamerOptions.starter = [](const stream::Config&) -> base::Result<std::unique_ptr<stream::EncoderRun>> {
    return base::makeError("fork/exec /usr/bin/ffmpeg: no such file");
  };
  EXPECT_EQ(broadcast.healthText(), "");
  ASSERT_TRUE(broadcast.start(base::systemClock().now()).ok());
  ASSERT_TRUE(log.waitFor("[Streamer] Could not start FFmpeg", 10s));
  EXPECT_EQ(broadcast.healthText(), " Sent=0.0fps Skipped=0 Repeated=0 Missed=0 (encoder down, reconnecting)");
  broadcast.shutdown(base::systemClock().now());
  EXPECT_EQ(log.count(" (0 game frames skipped) Repeated=0 Missed=0"), 1) << log.all();
}

}  // namespace
