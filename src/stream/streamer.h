#pragma once
// The resilient streamer: the game hands over its newest frame whenever it likes, and a
// background task sends the most recent frame to the encoder on every tick of its own clock,
// restarting the encoder with growing delays when it fails.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <string_view>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/log.h"
#include "base/result.h"
#include "stream/config.h"
#include "stream/encoder.h"

namespace stream {

// The text of the error WriteFrame gives after Close.
inline constexpr std::string_view kErrStreamerClosed = "streamer is closed";
inline bool isStreamerClosed(const base::Error& e) { return e.message == kErrStreamerClosed; }

struct StreamerOptions {
  base::Clock* clock = nullptr;  // ticks, measuring windows and restart delays; default: system clock
  EncoderStarter starter;        // default: FFmpegSession::start
};

class ResilientStreamer {
 public:
  ~ResilientStreamer();
  ResilientStreamer(const ResilientStreamer&) = delete;
  ResilientStreamer& operator=(const ResilientStreamer&) = delete;

  // Starts the background task; only the first call does anything, and none after Close.
  void Start();
  // Hands over one frame of cfg.frameSize() bytes; never waits for the encoder.
  base::Status WriteFrame(std::span<const std::uint8_t> frame);
  // The same without copying it: the frame is taken, and `frame` gets back a buffer of the
  // same size (an older frame's) for the caller to fill next.
  base::Status SwapFrame(std::vector<std::uint8_t>& frame);
  // True while a handed-over frame waits for the sender's next tick. A caller that hands over
  // frames only when this is false never has one replaced, whatever the phase of its own clock.
  bool HasUnsentFrame();
  // Frames replaced before the sender took them.
  std::uint64_t Skipped() const { return skipped_.load(std::memory_order_relaxed); }
  // Frames sent per second over the last 10-second window; 0 until the first window ends, and
  // 0 again from when an encoder run ends until the next run has completed a window.
  double SendRate() const;
  // What the last 10-second window could not do (0 until the first window ends, and while the
  // encoder is down): frames the sender sent again for want of a fresh one from the game, and
  // ticks it missed because a write or the machine held it up. Fresh frames sent in the window
  // are SendRate() x 10 - RepeatedInWindow().
  std::uint64_t RepeatedInWindow() const { return repeatedWindow_.load(std::memory_order_relaxed); }
  std::uint64_t MissedInWindow() const { return missedWindow_.load(std::memory_order_relaxed); }
  // The same over the streamer's whole life.
  std::uint64_t Repeated() const { return repeated_.load(std::memory_order_relaxed); }
  std::uint64_t Missed() const { return missed_.load(std::memory_order_relaxed); }
  // True from when an encoder run ends (or fails to start) until a new run has taken a frame.
  bool Reconnecting() const { return reconnecting_.load(std::memory_order_relaxed); }
  // Stops everything and returns when the background task has ended. Safe to call more than
  // once and from any task.
  void Close();

  const Config& config() const { return cfg_; }

 private:
  friend base::Result<std::unique_ptr<ResilientStreamer>> NewResilientStreamer(Config, StreamerOptions);
  ResilientStreamer(Config cfg, StreamerOptions opts);
  base::Status checkFrameSize(std::size_t bytes) const;
  void run(std::stop_token stop);
  base::Status pump(EncoderRun& enc, std::vector<std::uint8_t>& sending, std::stop_token stop);
  // The encoder is down: the figures of the last window no longer say anything.
  void markDown();

  Config cfg_;
  std::vector<std::string> secrets_;
  base::Clock& clock_;
  EncoderStarter starter_;

  std::mutex mu_;  // guards latest_, hasNew_, closed_, started_
  std::vector<std::uint8_t> latest_;
  bool hasNew_ = false;
  bool closed_ = false;
  bool started_ = false;

  std::atomic<std::uint64_t> skipped_{0};
  std::atomic<std::uint64_t> rateBits_{0};
  std::atomic<std::uint64_t> repeated_{0}, missed_{0};
  std::atomic<std::uint64_t> repeatedWindow_{0}, missedWindow_{0};
  std::atomic<bool> reconnecting_{false};
  base::LogSecrets logSecrets_;
  std::once_flag closeOnce_;
  std::jthread task_;
};

// Validates the configuration and allocates the frame slot; starts nothing.
base::Result<std::unique_ptr<ResilientStreamer>> NewResilientStreamer(Config cfg, StreamerOptions opts = {});

}  // namespace stream
