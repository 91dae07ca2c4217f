// The broadcast's drawing: the captured frame (the screen read back as it is, or letterboxed
// first when the window changed size since going live) and the LIVE badge.
#include <fmt/printf.h>

#include "base/log.h"
#include "game/broadcast/broadcast.h"
#include "game/ui/text.h"
#include "platform/graphics.h"

namespace game {

// The pixel buffer a frame is read into (swapped with the streamer's at each hand-over) and,
// once the screen no longer has the frame's size, the frame image it is letterboxed into; made
// once per broadcast on the renderer that draws.
class CaptureTarget {
 public:
  CaptureTarget(std::size_t bytes, const void* owner) : pixels_(bytes), owner_(owner) {}
  ~CaptureTarget() {
    if (frame_.valid()) frame_.release();
  }
  CaptureTarget(const CaptureTarget&) = delete;
  CaptureTarget& operator=(const CaptureTarget&) = delete;

  platform::Image frame_;
  std::vector<std::uint8_t> pixels_;
  const void* owner_;
};

void Broadcast::capture(platform::Canvas& screen, base::TimePoint now) {
  // A frame still waiting for the sender's tick would only be replaced (counted as skipped):
  // waiting for the tick keeps the captures in phase with the sender's clock.
  if (!live_ || live_->streamer->HasUnsentFrame() || !live_->pacer.due(now)) return;
  const stream::Config& cfg = live_->streamer->config();
  const int fw = cfg.inputWidth(), fh = cfg.inputHeight();
  const platform::PixelOrder order =
      cfg.InputPixels == "bgra" ? platform::PixelOrder::BGRA : platform::PixelOrder::RGBA;
  platform::Graphics& g = screen.graphics();
  if (!live_->capture || live_->capture->owner_ != &g) live_->capture = std::make_shared<CaptureTarget>(cfg.frameSize(), &g);
  CaptureTarget& t = *live_->capture;
  // The screen as it is when it has the frame's size (the window as it was when going live);
  // else letterboxed into a frame image of that size.
  const platform::Image* source = &screen.target();
  if (screen.width() != fw || screen.height() != fh) {
    if (!t.frame_.valid()) {
      auto img = g.newImage(fw, fh);
      if (!img) {
        base::logf("Streaming: %s", img.error().message);
        return;
      }
      img->setBlend(platform::Blend::None);
      t.frame_ = std::move(*img);
    }
    platform::Canvas frame(g, t.frame_);
    frame.clear(platform::Color{0, 0, 0, 255});
    const Letterbox box = letterbox(fw, fh, screen.width(), screen.height());
    platform::Affine m;
    m.scale(box.scale, box.scale).translate(box.x, box.y);
    frame.drawImage(screen.target(), m, {}, platform::Filter::Linear);
    source = &t.frame_;
  }
  if (auto st = g.readPixelsInto(*source, t.pixels_, order); !st) {
    base::logf("Streaming: %s", st.error().message);
    return;
  }
  ++live_->captures;
  if (auto st = live_->streamer->SwapFrame(t.pixels_); !st && !stream::isStreamerClosed(st.error()))
    base::logf("Streaming: %s", st.error().message);
}

std::uint64_t Broadcast::captureCount() const { return live_ ? live_->captures : 0; }

void Broadcast::drawLiveBadge(platform::Canvas& screen, int x, double textSize) const {
  if (!live_) return;
  screen.fillRect(static_cast<float>(x + 8), 10, static_cast<float>(textWidth("LIVE", textSize) + 20),
                  static_cast<float>(lineHeight(textSize) + 4), platform::Color{200, 0, 0, 230});
  drawTextColor(screen, "LIVE", x + 18, 12, platform::Color{255, 255, 255, 255}, textSize);
}

}  // namespace game
