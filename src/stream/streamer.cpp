#include "stream/streamer.h"

#include <bit>
#include <condition_variable>
#include <cstring>

#include "base/value_text.h"
#include "base/log.h"
#include "base/text.h"

namespace stream {

using namespace std::chrono_literals;

namespace {
constexpr base::Duration kWindow = 10s;
constexpr base::Duration kFirstDelay = 1s;
constexpr base::Duration kMaxDelay = 30s;
constexpr base::Duration kLongRun = 30s;
constexpr auto kWatchdogGrace = 1s;

std::string roundedSeconds(base::Duration d) {
  return base::durationText(std::chrono::round<std::chrono::seconds>(d));
}
}  // namespace

base::Result<std::unique_ptr<ResilientStreamer>> NewResilientStreamer(Config cfg, StreamerOptions opts) {
  if (auto st = cfg.validate(); !st) return st.error();
  return std::unique_ptr<ResilientStreamer>(new ResilientStreamer(std::move(cfg), std::move(opts)));
}

ResilientStreamer::ResilientStreamer(Config cfg, StreamerOptions opts)
    : cfg_(std::move(cfg)),
      secrets_(secretsOf(cfg_)),
      clock_(opts.clock ? *opts.clock : base::systemClock()),
      starter_(opts.starter ? std::move(opts.starter)
                            : EncoderStarter([](const Config& c) { return FFmpegSession::start(c); })),
      latest_(cfg_.frameSize(), 0),
      logSecrets_(secrets_) {}

ResilientStreamer::~ResilientStreamer() { Close(); }

void ResilientStreamer::Start() {
  std::lock_guard lock(mu_);
  if (started_ || closed_) return;
  started_ = true;
  task_ = std::jthread([this](std::stop_token stop) {
    try {
      run(stop);
    } catch (const std::exception& e) {
      base::logf("[Streamer] Streaming task failed: %s", base::maskSecrets(e.what(), secrets_));
    } catch (...) {
      base::logLine("[Streamer] Streaming task failed");
    }
  });
}

base::Status ResilientStreamer::checkFrameSize(std::size_t bytes) const {
  if (bytes == cfg_.frameSize()) return {};
  return base::makeError(fmt::sprintf("frame is %d bytes, want %d (%dx%d, 4 bytes a pixel)", bytes, cfg_.frameSize(),
                                      cfg_.inputWidth(), cfg_.inputHeight()));
}

base::Status ResilientStreamer::WriteFrame(std::span<const std::uint8_t> frame) {
  if (auto st = checkFrameSize(frame.size()); !st) return st;
  std::lock_guard lock(mu_);
  if (closed_) return base::makeError(std::string(kErrStreamerClosed));
  if (hasNew_) skipped_.fetch_add(1, std::memory_order_relaxed);
  if (frame.data() != latest_.data()) std::memcpy(latest_.data(), frame.data(), frame.size());
  hasNew_ = true;
  return {};
}

base::Status ResilientStreamer::SwapFrame(std::vector<std::uint8_t>& frame) {
  if (auto st = checkFrameSize(frame.size()); !st) return st;
  std::lock_guard lock(mu_);
  if (closed_) return base::makeError(std::string(kErrStreamerClosed));
  if (hasNew_) skipped_.fetch_add(1, std::memory_order_relaxed);
  latest_.swap(frame);
  hasNew_ = true;
  return {};
}

bool ResilientStreamer::HasUnsentFrame() {
  std::lock_guard lock(mu_);
  return hasNew_;
}

double ResilientStreamer::SendRate() const {
  return std::bit_cast<double>(rateBits_.load(std::memory_order_relaxed));
}

void ResilientStreamer::Close() {
  std::call_once(closeOnce_, [&] {
    {
      std::lock_guard lock(mu_);
      closed_ = true;
    }
    if (task_.joinable()) {
      task_.request_stop();
      task_.join();
    }
  });
}

void ResilientStreamer::markDown() {
  reconnecting_.store(true, std::memory_order_relaxed);
  rateBits_.store(std::bit_cast<std::uint64_t>(0.0), std::memory_order_relaxed);
  repeatedWindow_.store(0, std::memory_order_relaxed);
  missedWindow_.store(0, std::memory_order_relaxed);
}

void ResilientStreamer::run(std::stop_token stop) {
  std::vector<std::uint8_t> sending(cfg_.frameSize(), 0);
  base::Duration delay = kFirstDelay;
  while (!stop.stop_requested()) {
    base::logLine("[Streamer] Starting FFmpeg...");
    auto started = starter_(cfg_);
    if (!started) {
      markDown();
      base::logf("[Streamer] Could not start FFmpeg: %s. Retrying in %s",
                 base::maskSecrets(started.error().message, secrets_), base::durationText(delay));
    } else {
      std::unique_ptr<EncoderRun> enc = std::move(started.value());
      const base::TimePoint t0 = clock_.now();
      base::Status err = pump(*enc, sending, stop);
      markDown();
      enc->close();
      enc.reset();
      if (stop.stop_requested()) return;
      const base::Duration ran = clock_.now() - t0;
      base::logf("[Streamer] Stream ended after %s: %s", roundedSeconds(ran),
                 base::maskSecrets(err.message(), secrets_));
      if (ran >= kLongRun) delay = kFirstDelay;
      base::logf("[Streamer] Reconnecting in %s", base::durationText(delay));
    }
    if (!clock_.sleepFor(delay, stop)) return;
    delay = std::min(2 * delay, kMaxDelay);
  }
}

base::Status ResilientStreamer::pump(EncoderRun& enc, std::vector<std::uint8_t>& sending, std::stop_token stop) {
  // The watchdog: once cancelled, the sender gets one second to notice; a sender still stuck in
  // a write after that is released by ending the encoder process. Only the sender closes the pipe.
  std::mutex wmu;
  std::condition_variable_any wcv;
  bool returned = false;
  std::jthread watchdog([&] {
    std::unique_lock lock(wmu);
    if (wcv.wait(lock, stop, [&] { return returned; })) return;
    if (wcv.wait_for(lock, kWatchdogGrace, [&] { return returned; })) return;
    lock.unlock();
    base::logLine("[Streamer] FFmpeg is not taking frames; stopping it");
    enc.release();
  });
  struct Finish {
    std::mutex& m;
    std::condition_variable_any& cv;
    bool& flag;
    ~Finish() {
      {
        std::lock_guard lock(m);
        flag = true;
      }
      cv.notify_all();
    }
  } finish{wmu, wcv, returned};

  const base::Duration period = base::Duration(1'000'000'000LL / cfg_.FPS);
  base::TimePoint next = clock_.now() + period;
  for (;;) {
    const base::TimePoint windowStart = clock_.now();
    std::uint64_t count = 0, repeated = 0, missed = 0;
    while (clock_.now() - windowStart < kWindow) {
      if (stop.stop_requested()) return {};
      if (enc.done()) return base::makeError("ffmpeg exited: " + enc.waitError());
      const base::TimePoint now = clock_.now();
      if (next > now && !clock_.sleepFor(next - now, stop)) return {};
      if (enc.done()) return base::makeError("ffmpeg exited: " + enc.waitError());
      // Like a ticker that drops the ticks its reader missed: at most one late tick fires at once.
      next += period;
      const base::TimePoint after = clock_.now();
      if (next < after) {
        const auto dropped = (after - next) / period;
        next += dropped * period;
        missed += static_cast<std::uint64_t>(dropped);
        missed_.fetch_add(static_cast<std::uint64_t>(dropped), std::memory_order_relaxed);
      }
      bool fresh = false;
      {
        std::lock_guard lock(mu_);
        if (hasNew_) {
          sending.swap(latest_);
          hasNew_ = false;
          fresh = true;
        }
      }
      if (auto st = enc.write(sending.data(), sending.size()); !st) {
        if (stop.stop_requested()) return {};
        return st;
      }
      reconnecting_.store(false, std::memory_order_relaxed);
      ++count;
      if (!fresh) {
        ++repeated;
        repeated_.fetch_add(1, std::memory_order_relaxed);
      }
    }
    const base::Duration length = clock_.now() - windowStart;
    const double rate = static_cast<double>(count) / std::chrono::duration<double>(length).count();
    rateBits_.store(std::bit_cast<std::uint64_t>(rate), std::memory_order_relaxed);
    repeatedWindow_.store(repeated, std::memory_order_relaxed);
    missedWindow_.store(missed, std::memory_order_relaxed);
    if (rate < 0.95 * cfg_.FPS)
      base::logf("[Streamer] Falling behind: sent %.1f fps over the last %s, want %d. Encoding or upload can't keep up",
                 rate, roundedSeconds(length), cfg_.FPS);
  }
}

}  // namespace stream
