/*
 * Runs the live stream: paces captures, fits the encoder's input to the window, and starts and
 * stops the streamer. enable or enableWith stores a config, start builds the Live state from it,
 * and stop takes that state apart and hands the streamer to a closing thread, so the caller need
 * not wait. Each such thread shares a flag with closing and pruneClosers; shutdown joins those
 * that are left.
 */
#include "game/broadcast/broadcast.h"

#include <fmt/printf.h>

#include <chrono>

#include "base/log.h"
#include "base/value_text.h"
#include "stream/encoder.h"

namespace game {

using namespace std::chrono_literals;

bool FramePacer::due(base::TimePoint now) {
  if (now < next_) return false;
  next_ += interval_;
  // With an interval of 33 and a slot at 100, a call at 105 sets the next slot to 133, which keeps
  // the rate steady; a call at 210 would give 166, already past, so it becomes 243.
  if (next_ < now) next_ = now + interval_;  // fell behind: missed slots are not made up
  return true;
}

Letterbox letterbox(int fw, int fh, int sw, int sh) {
  if (fw <= 0 || fh <= 0 || sw <= 0 || sh <= 0) return {};
  // The smaller ratio makes the whole source fit: 1280 x 800 into 1280 x 720 gives scale 0.9, a
  // width of 1152 and bars of 64 at the left and right.
  const double scale = std::min(static_cast<double>(fw) / sw, static_cast<double>(fh) / sh);
  return {scale, (fw - sw * scale) / 2, (fh - sh * scale) / 2};
}

stream::Config captureConfig(stream::Config cfg, const CaptureSource& src) {
  if (src.width <= 0 || src.height <= 0) return cfg;
  cfg.InputPixels = src.order == platform::PixelOrder::BGRA ? "bgra" : "rgba";
  const double screen = static_cast<double>(src.width) * src.height;
  // For a 1280 x 720 stream the bound is 1382400 pixels: a 1280 x 800 window is handed over at its
  // own size, a 1920 x 1080 one is first reduced to fit the output.
  if (screen <= 1.5 * cfg.Width * cfg.Height) {
    cfg.InputWidth = src.width;
    cfg.InputHeight = src.height;
  } else {
    const stream::Fit f = stream::fitInto(cfg.Width, cfg.Height, src.width, src.height);
    cfg.InputWidth = f.w;
    cfg.InputHeight = f.h;
  }
  if (cfg.InputWidth == cfg.Width && cfg.InputHeight == cfg.Height) cfg.InputWidth = cfg.InputHeight = 0;
  return cfg;
}

Broadcast::Broadcast() = default;
Broadcast::~Broadcast() { shutdown(base::systemClock().now()); }

base::Status Broadcast::enable(const base::EnvLookup& env, bool checkEncoder) {
  if (checkEncoder) {
    if (auto st = stream::CheckFFmpeg(); !st) return st;
  }
  auto [cfg, st] = stream::ConfigFromEnv(env);
  if (!st) return st;
  enableWith(std::move(cfg));
  return {};
}

void Broadcast::enableWith(stream::Config cfg) {
  base::logf("Streaming enabled (%dx%d @ %d fps, %s). Press Cmd/Ctrl+Y to go live.", cfg.Width, cfg.Height, cfg.FPS,
             cfg.Encoder);
  cfg_ = std::move(cfg);
}

bool Broadcast::takeGoLiveRequest() {
  if (!goLiveAtStart_) return false;
  // Cleared before the check, so the request is used up even when streaming is not enabled or
  // already live.
  goLiveAtStart_ = false;
  return enabled() && !live();
}

base::Status Broadcast::start(base::TimePoint now, const CaptureSource& src) {
  if (live_) return {};
  if (!cfg_) return base::makeError("streaming not enabled (launch with -stream)");
  // The settings are derived from a copy, so cfg_ stays as it was and the next start can fit a
  // different window size.
  auto made = stream::NewResilientStreamer(captureConfig(*cfg_, src), streamerOptions);
  if (!made) return made.error();
  std::shared_ptr<stream::ResilientStreamer> streamer = std::move(*made);
  streamer->Start();
  const auto interval = std::chrono::duration_cast<base::Duration>(1s) / std::max(1, cfg_->FPS);
  live_ = std::make_unique<Live>(Live{std::move(streamer), nullptr, FramePacer(interval, now), now});
  const stream::Config& c = live_->streamer->config();
  base::logf("Streaming started: %dx%d @ %d fps, %d kbps, %s", c.Width, c.Height, c.FPS, c.VideoBitrateKbps, c.Encoder);
  base::debugf("Streaming: frames of %dx%d %s handed to the encoder", c.inputWidth(), c.inputHeight(), c.InputPixels);
  return {};
}

void Broadcast::stop(base::TimePoint now) {
  if (!live_) return;
  // Emptying live_ first makes a second stop return at once.
  std::unique_ptr<Live> old = std::move(live_);
  old->capture.reset();  // the frame image and buffer go now; the streamer closes below
  pruneClosers();
  auto done = std::make_shared<std::atomic<bool>>(false);
  const base::Duration ran = now - old->started;
  std::shared_ptr<stream::ResilientStreamer> streamer = std::move(old->streamer);
  base::debugf("Streaming: %d frames captured in %s", old->captures,
               base::durationText(std::chrono::round<std::chrono::milliseconds>(ran)));
  // The thread holds its own references to the streamer and the flag, so both outlive the Live
  // state.
  closers_.push_back(Closer{done, std::jthread([streamer, done, ran] {
                              streamer->Close();
                              const auto secs = std::chrono::round<std::chrono::seconds>(ran);
                              base::logf("Streaming stopped after %s (%d game frames skipped) Repeated=%d Missed=%d",
                                         base::durationText(secs), streamer->Skipped(), streamer->Repeated(),
                                         streamer->Missed());
                              // Set last, so a join in pruneClosers has almost nothing left to
                              // wait for.
                              done->store(true);
                            })});
}

void Broadcast::shutdown(base::TimePoint now) {
  stop(now);
  for (auto& c : closers_)
    if (c.task.joinable()) c.task.join();
  closers_.clear();
}

int Broadcast::closing() const {
  int n = 0;
  for (const auto& c : closers_) n += c.done->load() ? 0 : 1;
  return n;
}

void Broadcast::pruneClosers() {
  std::erase_if(closers_, [](Closer& c) {
    if (!c.done->load()) return false;
    if (c.task.joinable()) c.task.join();
    return true;
  });
}

std::string Broadcast::healthText() const {
  if (!live_) return {};
  const stream::ResilientStreamer& s = *live_->streamer;
  return fmt::sprintf(" Sent=%.1ffps Skipped=%d Repeated=%d Missed=%d%s", s.SendRate(), s.Skipped(), s.RepeatedInWindow(),
                      s.MissedInWindow(), s.Reconnecting() ? " (encoder down, reconnecting)" : "");
}

const StreamText& Broadcast::text() const {
  if (!text_) text_ = loadStreamText();
  return *text_;
}

}  // namespace game
