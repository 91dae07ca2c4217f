#pragma once
// Going live: the encoder configuration of a -stream run, the broadcast in progress (a
// resilient streamer fed with captured frames), the closing of old broadcasts in the
// background, and the stream's on-screen texts. Times are on the game's monotonic clock.
//
// States: disabled (no configuration: the keys do nothing), enabled and off air, live. Going
// live makes a new streamer each time; going off air hands the old one to a closing task and
// never makes the game wait; shutdown waits for every closing, so no encoder outlives the game.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/env.h"
#include "base/result.h"
#include "game/broadcast/stream_text.h"
#include "platform/graphics.h"
#include "stream/config.h"
#include "stream/streamer.h"

namespace platform {
class Canvas;
}

namespace game {

// When the frames of a broadcast are due: at most one per interval, and after a stall the next
// is one interval after the stall, never a burst that makes up the missed ones.
class FramePacer {
 public:
  FramePacer(base::Duration interval, base::TimePoint start) : interval_(interval), next_(start) {}
  // True (and the next slot set) when a frame is due at `now`.
  bool due(base::TimePoint now);

 private:
  base::Duration interval_;
  base::TimePoint next_;
};

// Where a screen of sw x sh goes in a frame of fw x fh: scaled to fit, centred, the rest black.
struct Letterbox {
  double scale = 1;
  double x = 0, y = 0;
};
Letterbox letterbox(int fw, int fh, int sw, int sh);

class CaptureTarget;  // the frame image and pixel buffer of one broadcast (broadcast_draw.cpp)

// The screen a broadcast captures, as it is when the broadcast starts: its size and the byte
// order its renderer reads back without converting. An empty one (tests) captures frames of
// the stream's own size in RGBA.
struct CaptureSource {
  int width = 0, height = 0;
  platform::PixelOrder order = platform::PixelOrder::RGBA;
};
// What the broadcast hands the encoder for such a screen: the screen as it is, read back
// without scaling, when it holds at most half as many pixels again as the stream (the encoder
// scales it on its own threads); else the screen scaled down on the renderer to fit the stream.
// Either way the encoder centres the frame in the stream's picture.
stream::Config captureConfig(stream::Config cfg, const CaptureSource& src);

class Broadcast {
 public:
  Broadcast();
  ~Broadcast();
  Broadcast(const Broadcast&) = delete;
  Broadcast& operator=(const Broadcast&) = delete;

  // -stream: checks that ffmpeg runs and reads the configuration from the environment
  // (errors name the setting). Logs "Streaming enabled ...". `checkEncoder` false skips the
  // ffmpeg check (tests with a stand-in encoder).
  base::Status enable(const base::EnvLookup& env = base::processEnv, bool checkEncoder = true);
  // The same with a configuration at hand (tests).
  void enableWith(stream::Config cfg);
  bool enabled() const { return cfg_.has_value(); }
  bool live() const { return live_ != nullptr; }
  const std::optional<stream::Config>& config() const { return cfg_; }

  // -go-live: asked once at the first update.
  void setGoLiveAtStart(bool on) { goLiveAtStart_ = on; }
  // True once when the broadcast should go live now (and is enabled and off air).
  bool takeGoLiveRequest();

  // Starts a broadcast of the screen `src`: an error when not enabled or the streamer cannot
  // be made.
  base::Status start(base::TimePoint now, const CaptureSource& src = {});
  // Ends the broadcast without waiting: its streamer closes in the background.
  void stop(base::TimePoint now);
  // Ends the broadcast and waits until every streamer has closed.
  void shutdown(base::TimePoint now);
  // Streamers still closing.
  int closing() const;

  // --- drawing and capture (broadcast_draw.cpp) ---
  // Captures the screen for the broadcast when a frame is due: read back as it is when it has
  // the broadcast's frame size, else letterboxed into that size first (the window was resized
  // since going live), and handed to the streamer without a copy.
  void capture(platform::Canvas& screen, base::TimePoint now);
  // The red "LIVE" badge (only while live), left edge at x.
  void drawLiveBadge(platform::Canvas& screen, int x, double textSize) const;

  // Frames handed to the streamer in this broadcast (0 off air).
  std::uint64_t captureCount() const;
  // While live: " Sent=%.1ffps Skipped=%d Repeated=%d Missed=%d", the send rate and the frames
  // sent again and ticks missed of the streamer's last 10-second window, and the game frames
  // skipped so far; " (encoder down, reconnecting)" after it while the encoder is down. Empty
  // off air.
  std::string healthText() const;
  // The stream texts, loaded on first use and kept for the run.
  const StreamText& text() const;
  // Replaces the stream texts (tests).
  void setText(StreamText t) { text_ = std::move(t); }

  // The encoder of new broadcasts (tests put a stand-in here); default: ffmpeg.
  stream::StreamerOptions streamerOptions;

 private:
  struct Live {
    std::shared_ptr<stream::ResilientStreamer> streamer;
    std::shared_ptr<CaptureTarget> capture;  // made at the first capture, kept for the broadcast
    FramePacer pacer;
    base::TimePoint started;
    std::uint64_t captures = 0;  // frames handed to the streamer
  };
  struct Closer {
    std::shared_ptr<std::atomic<bool>> done;
    std::jthread task;
  };
  void pruneClosers();

  std::optional<stream::Config> cfg_;
  bool goLiveAtStart_ = false;
  std::unique_ptr<Live> live_;
  std::vector<Closer> closers_;
  mutable std::optional<StreamText> text_;  // loaded on first use
};

}  // namespace game
