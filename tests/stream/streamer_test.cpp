#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cmath>
#include <deque>
#include <memory>
#include <thread>

#include "base/value_text.h"
#include "fakes/log_capture.h"
#include "fakes/recording_clock.h"
#include "stream/streamer.h"

using namespace std::chrono_literals;

namespace {

stream::Config smallConfig() {
  stream::Config c = stream::DefaultConfig();
  c.StreamURL = "rtmp://127.0.0.1:1/live2/KEY";
  c.StreamKey = "KEY";
  c.Width = 4;
  c.Height = 2;
  return c;
}

// What the scripted encoders saw, shared by all runs of one streamer.
struct Seen {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::uint8_t> firstBytes;  // first byte of every frame written
  std::thread::id writer, closer;
  int releases = 0, closes = 0;
  bool blocked = false;

  std::size_t frames() {
    std::lock_guard l(mu);
    return firstBytes.size();
  }
  bool waitFrames(std::size_t n) {
    std::unique_lock l(mu);
    return cv.wait_for(l, 5s, [&] { return firstBytes.size() >= n; });
  }
};

// An encoder run driven by the test: it "exits" after `life` on the streamer's clock, or, when
// `block` is set, never takes a frame until it is released.
class ScriptedEncoder final : public stream::EncoderRun {
 public:
  ScriptedEncoder(Seen& seen, base::Clock& clock, base::Duration life, bool block)
      : seen_(seen), clock_(clock), end_(clock.now() + life), block_(block) {}
  base::Status write(const std::uint8_t* data, std::size_t) override {
    std::unique_lock l(seen_.mu);
    seen_.writer = std::this_thread::get_id();
    if (block_) {
      seen_.blocked = true;
      seen_.cv.notify_all();
      seen_.cv.wait(l, [&] { return released_; });
      return base::makeError("write to ffmpeg: Broken pipe");
    }
    seen_.firstBytes.push_back(data[0]);
    seen_.cv.notify_all();
    return {};
  }
  bool done() const override {
    std::lock_guard l(seen_.mu);
    return released_ || (!block_ && clock_.now() >= end_);
  }
  std::string waitError() const override { return "exit status 1"; }
  void close() override {
    std::lock_guard l(seen_.mu);
    ++seen_.closes;
    seen_.closer = std::this_thread::get_id();
  }
  void release() override {
    std::lock_guard l(seen_.mu);
    ++seen_.releases;
    released_ = true;
    seen_.cv.notify_all();
  }

 private:
  Seen& seen_;
  base::Clock& clock_;
  base::TimePoint end_;
  bool block_;
  bool released_ = false;
};

// A clock whose sleeps last until the test lets one tick through.
class GateClock final : public base::Clock {
 public:
  base::TimePoint now() const override {
    std::lock_guard l(mu_);
    return now_;
  }
  bool sleepFor(base::Duration d, std::stop_token stop) override {
    std::unique_lock l(mu_);
    cv_.wait(l, stop, [&] { return permits_ > 0; });
    if (stop.stop_requested()) return false;
    --permits_;
    now_ += d;
    return true;
  }
  void tick() {
    {
      std::lock_guard l(mu_);
      ++permits_;
    }
    cv_.notify_all();
  }

 private:
  mutable std::mutex mu_;
  std::condition_variable_any cv_;
  base::TimePoint now_{1h};
  int permits_ = 0;
};

std::vector<std::uint8_t> frameOf(const stream::Config& c, std::uint8_t v) { return std::vector<std::uint8_t>(c.frameSize(), v); }

TEST(ResilientStreamer, SendsTheNewestFrameOnEveryTickAndCountsSkips) {
  const auto cfg = smallConfig();
  Seen seen;
  GateClock clock;
  auto s = stream::NewResilientStreamer(cfg, {&clock, [&](const stream::Config&) -> base::Result<std::unique_ptr<stream::EncoderRun>> {
                                                return std::unique_ptr<stream::EncoderRun>(
                                                    new ScriptedEncoder(seen, clock, 1h, false));
                                              }});
  ASSERT_TRUE(s.ok());
  auto& st = **s;
  st.Start();

  clock.tick();  // before any frame: an all-zero one
  ASSERT_TRUE(seen.waitFrames(1));
  ASSERT_TRUE(st.WriteFrame(frameOf(cfg, 1)).ok());
  ASSERT_TRUE(st.WriteFrame(frameOf(cfg, 2)).ok());  // replaces 1 before the sender took it
  EXPECT_EQ(st.Skipped(), 1u);
  EXPECT_TRUE(st.HasUnsentFrame());
  clock.tick();
  ASSERT_TRUE(seen.waitFrames(2));
  EXPECT_FALSE(st.HasUnsentFrame());
  clock.tick();  // nothing new: 2 again
  ASSERT_TRUE(seen.waitFrames(3));
  ASSERT_TRUE(st.WriteFrame(frameOf(cfg, 3)).ok());
  clock.tick();
  ASSERT_TRUE(seen.waitFrames(4));
  EXPECT_EQ(st.Skipped(), 1u);

  EXPECT_EQ(st.WriteFrame(std::vector<std::uint8_t>(cfg.frameSize() - 4)).message(),
            "frame is 28 bytes, want 32 (4x2, 4 bytes a pixel)");
  st.Close();
  st.Close();
  EXPECT_TRUE(stream::isStreamerClosed(st.WriteFrame(frameOf(cfg, 4)).error()));
  EXPECT_EQ(st.WriteFrame(frameOf(cfg, 4)).message(), "streamer is closed");
  std::lock_guard l(seen.mu);
  EXPECT_EQ(seen.firstBytes, (std::vector<std::uint8_t>{0, 2, 2, 3}));
  EXPECT_EQ(seen.closes, 1);
  EXPECT_EQ(seen.releases, 0);
}

TEST(ResilientStreamer, RestartsWithGrowingDelaysAndResetsAfterALongRun) {
  const auto cfg = smallConfig();
  Seen seen;
  fakes::RecordingClock clock;
  fakes::LogCapture log;
  // First start fails; then runs that end after 5 s, one after 40 s, and then 5 s again.
  std::vector<int> lives = {-1, 5, 5, 5, 5, 5, 5, 5, 40, 5};
  std::atomic<std::size_t> next{0};
  auto starter = [&](const stream::Config&) -> base::Result<std::unique_ptr<stream::EncoderRun>> {
    const std::size_t i = next++;
    const int life = i < lives.size() ? lives[i] : 3600;
    if (life < 0) return base::makeError("fork/exec /usr/bin/ffmpeg: no such file");
    return std::unique_ptr<stream::EncoderRun>(new ScriptedEncoder(seen, clock, std::chrono::seconds(life), false));
  };
  auto s = stream::NewResilientStreamer(cfg, {&clock, starter});
  ASSERT_TRUE(s.ok());
  (*s)->Start();
  ASSERT_TRUE(log.waitFor("[Streamer] Starting FFmpeg...", 20s, static_cast<int>(lives.size()) + 1));

  std::vector<std::string> waits;
  for (const auto& l : log.lines()) {
    auto p = l.find("Reconnecting in ");
    if (p != std::string::npos) waits.push_back(l.substr(p + 16, l.size() - p - 17));
    p = l.find("Retrying in ");
    if (p != std::string::npos) waits.push_back(l.substr(p + 12, l.size() - p - 13));
  }
  EXPECT_EQ(waits, (std::vector<std::string>{"1s", "2s", "4s", "8s", "16s", "30s", "30s", "30s", "1s", "2s"}));
  EXPECT_TRUE(log.contains("[Streamer] Could not start FFmpeg: fork/exec /usr/bin/ffmpeg: no such file. Retrying in 1s"));
  EXPECT_TRUE(log.contains("[Streamer] Stream ended after 5s: ffmpeg exited: exit status 1"));
  EXPECT_TRUE(log.contains("[Streamer] Stream ended after 40s: ffmpeg exited: exit status 1"));
  // The last run lasts: its whole windows measure the full rate.
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (std::abs((*s)->SendRate() - 30.0) > 0.1 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
  EXPECT_NEAR((*s)->SendRate(), 30.0, 0.1);
  EXPECT_FALSE(log.contains("Falling behind"));
  (*s)->Close();
  std::lock_guard l(seen.mu);
  EXPECT_EQ(seen.closes, static_cast<int>(next.load()) - 1);
}

TEST(ResilientStreamer, CloseReleasesAWriterStuckInThePipe) {
  const auto cfg = smallConfig();
  Seen seen;
  fakes::LogCapture log;
  auto s = stream::NewResilientStreamer(cfg, {nullptr, [&](const stream::Config&) -> base::Result<std::unique_ptr<stream::EncoderRun>> {
                                                return std::unique_ptr<stream::EncoderRun>(
                                                    new ScriptedEncoder(seen, base::systemClock(), 1h, true));
                                              }});
  ASSERT_TRUE(s.ok());
  (*s)->Start();
  {
    std::unique_lock l(seen.mu);
    ASSERT_TRUE(seen.cv.wait_for(l, 5s, [&] { return seen.blocked; }));
  }
  const auto t0 = std::chrono::steady_clock::now();
  (*s)->Close();
  const auto took = std::chrono::steady_clock::now() - t0;
  // One second of grace for the sender, then the encoder is ended; far inside the 6-second bound.
  EXPECT_GE(took, 900ms);
  EXPECT_LT(took, 6s);
  std::lock_guard l(seen.mu);
  EXPECT_EQ(seen.releases, 1);
  EXPECT_EQ(seen.closes, 1);
  EXPECT_EQ(seen.closer, seen.writer);  // only the sender closes its pipe
  EXPECT_TRUE(log.contains("[Streamer] FFmpeg is not taking frames; stopping it"));
  std::printf("[ figures ] Close with a writer stuck in the pipe: %s\n",
              base::durationText(std::chrono::duration_cast<std::chrono::milliseconds>(took)).c_str());
}

// What the uneven encoder saw, kept by the test (the streamer owns and ends the run).
struct Tally {
  struct Window {
    double rate;
    std::uint64_t repeated, missed;
  };
  std::mutex mu;
  int writes = 0, repeats = 0, slow = 0;
  int slowFollowed = 0;  // held writes after which the run went on to tick again
  bool lastSlow = false;
  std::vector<Window> windows;  // the streamer's figures as each write saw them
};

// An encoder run whose writes stand for a game that hands over a fresh frame after every
// second tick and a pipe that holds every 50th write for 10 tick periods; it exits after
// `life`.
class UnevenEncoder final : public stream::EncoderRun {
 public:
  UnevenEncoder(Tally& tally, stream::ResilientStreamer*& streamer, const stream::Config& cfg,
                fakes::RecordingClock& clock, base::Duration life)
      : tally_(tally), streamer_(streamer), cfg_(cfg), clock_(clock), end_(clock.now() + life) {}
  base::Status write(const std::uint8_t* data, std::size_t) override {
    std::lock_guard l(tally_.mu);
    const int n = ++tally_.writes;
    if (tally_.lastSlow) ++tally_.slowFollowed;
    tally_.lastSlow = n % 50 == 0;
    if (n == 1 || data[0] == last_) ++tally_.repeats;  // the all-zero start, or the same frame again
    last_ = data[0];
    if (n % 2 == 1) (void)streamer_->WriteFrame(frameOf(cfg_, static_cast<std::uint8_t>(1 + n % 250)));
    if (n % 50 == 0) {
      clock_.advance(10 * base::Duration(1'000'000'000LL / cfg_.FPS));
      ++tally_.slow;
    }
    tally_.windows.push_back({streamer_->SendRate(), streamer_->RepeatedInWindow(), streamer_->MissedInWindow()});
    return {};
  }
  bool done() const override { return clock_.now() >= end_; }
  std::string waitError() const override { return "exit status 1"; }
  void close() override {}
  void release() override {}

 private:
  Tally& tally_;
  stream::ResilientStreamer*& streamer_;
  stream::Config cfg_;
  fakes::RecordingClock& clock_;
  base::TimePoint end_;
  std::uint8_t last_ = 0;
};

TEST(ResilientStreamer, CountsRepeatedFramesAndMissedTicksAndSaysWhenTheEncoderIsDown) {
  const auto cfg = smallConfig();
  fakes::RecordingClock clock;
  fakes::LogCapture log;
  Tally tally;
  stream::ResilientStreamer* streamer = nullptr;
  std::atomic<int> starts{0};
  // One run of 25 seconds (two whole windows), then the encoder cannot be started again.
  auto starter = [&](const stream::Config& c) -> base::Result<std::unique_ptr<stream::EncoderRun>> {
    if (starts++ > 0) return base::makeError("fork/exec /usr/bin/ffmpeg: no such file");
    return std::unique_ptr<stream::EncoderRun>(new UnevenEncoder(tally, streamer, c, clock, 25s));
  };
  auto s = stream::NewResilientStreamer(cfg, {&clock, starter});
  ASSERT_TRUE(s.ok());
  streamer = s->get();
  EXPECT_FALSE(streamer->Reconnecting());
  streamer->Start();
  ASSERT_TRUE(log.waitFor("[Streamer] Stream ended after 25s", 20s));
  ASSERT_TRUE(log.waitFor("[Streamer] Could not start FFmpeg", 20s));
  std::lock_guard l(tally.mu);

  // Totals: every repeated frame, and 8 ticks dropped per held write the run outlived (the tick
  // after it fires late at once, the next 8 are gone, then the clock is on time again).
  EXPECT_EQ(streamer->Repeated(), static_cast<std::uint64_t>(tally.repeats));
  EXPECT_EQ(streamer->Missed(), static_cast<std::uint64_t>(8 * tally.slowFollowed));
  EXPECT_GT(tally.repeats, tally.writes / 3);
  EXPECT_GT(tally.slow, 5);
  // Per window: the last figures the run saw are those of its second window.
  ASSERT_FALSE(tally.windows.empty());
  EXPECT_EQ(tally.windows.front().rate, 0.0);  // nothing measured before the first window ends
  const auto last = tally.windows.back();
  EXPECT_GT(last.rate, 20.0);
  EXPECT_LT(last.rate, 30.0);  // ticks were missed
  EXPECT_NEAR(static_cast<double>(last.repeated), last.rate * 10 / 2, 6.0);  // every second frame
  EXPECT_GT(last.missed, 0u);
  EXPECT_EQ(last.missed % 8, 0u);

  // The encoder is down: no rate of the past, and it says so.
  EXPECT_TRUE(streamer->Reconnecting());
  EXPECT_EQ(streamer->SendRate(), 0.0);
  EXPECT_EQ(streamer->RepeatedInWindow(), 0u);
  EXPECT_EQ(streamer->MissedInWindow(), 0u);
  streamer->Close();
}

TEST(ResilientStreamer, RefusesABadConfiguration) {
  auto cfg = smallConfig();
  cfg.Width = 3;
  auto s = stream::NewResilientStreamer(cfg);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message, "width and height must be positive and even, got 3x2");
}

}  // namespace
