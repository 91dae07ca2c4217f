/*
 * Turns environment variables into a checked broadcast configuration, and that configuration into
 * ffmpeg's arguments and the list of texts to mask in its log. ConfigFromEnv starts from the
 * defaults, applies the variables and finishes with validate. FFmpegSession::start later passes
 * the Config to ffmpegArgs, which gets its scaling steps from videoFilter and fitInto, and to
 * secretsOf for the line logger. Nothing here keeps state between calls. ffmpegArgs does not
 * validate, so a caller that changes a Config afterwards, for instance its input size, has to call
 * validate again.
 */
#include "stream/config.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>

#include "base/url.h"
#include "base/value_text.h"

namespace stream {

namespace {
constexpr int kMaxInputSide = 8192;
}  // namespace

Config DefaultConfig() { return Config{}; }

base::Status Config::validate() const {
  if (StreamURL.empty()) return base::makeError("StreamURL is empty");
  // 4:2:0 video halves the colour planes in both directions, hence the even sides. fitInto also
  // relies on this, as it clamps to these sides and its result must stay even.
  if (Width <= 0 || Height <= 0 || Width % 2 != 0 || Height % 2 != 0)
    return base::makeError(fmt::sprintf("width and height must be positive and even, got %dx%d", Width, Height));
  if (FPS <= 0) return base::makeError(fmt::sprintf("FPS must be positive, got %d", FPS));
  if (VideoBitrateKbps <= 0)
    return base::makeError(fmt::sprintf("VideoBitrateKbps must be positive, got %d", VideoBitrateKbps));
  if (Encoder.empty()) return base::makeError("Encoder is empty");
  // One zero side alone is refused because inputWidth() and inputHeight() fall back separately:
  // 1000x0 would become 1000x720. Odd input sides are accepted, since only the scaled picture has
  // to be even.
  if (InputWidth < 0 || InputHeight < 0 || (InputWidth == 0) != (InputHeight == 0) || InputWidth > kMaxInputSide ||
      InputHeight > kMaxInputSide)
    return base::makeError(fmt::sprintf("input size must be both 0 or both within 1 to %d, got %dx%d", kMaxInputSide,
                                        InputWidth, InputHeight));
  if (InputPixels != "rgba" && InputPixels != "bgra")
    return base::makeError(fmt::sprintf("InputPixels must be rgba or bgra, got %s", base::quoted(InputPixels)));
  return {};
}

Fit fitInto(int fw, int fh, int iw, int ih) {
  if (fw <= 0 || fh <= 0 || iw <= 0 || ih <= 0) return {};
  // The smaller ratio makes both sides fit. For 1002x700 in 1280x720 it is 720/700, giving
  // 1030x720 after rounding.
  const double k = std::min(static_cast<double>(fw) / iw, static_cast<double>(fh) / ih);
  // Rounds to the nearest even number, at least 2 so that a very thin frame keeps a picture, and
  // at most the stream's side.
  auto even = [](double v, int most) { return std::clamp(2 * static_cast<int>(std::lround(v / 2)), 2, most); };
  Fit f;
  f.w = even(iw * k, fw);
  f.h = even(ih * k, fh);
  // Halving, then rounding down to even: with w = 1030 the spare 250 gives 125, so x = 124 and the
  // right bar is 126 wide.
  f.x = (fw - f.w) / 2 / 2 * 2;
  f.y = (fh - f.h) / 2 / 2 * 2;
  return f;
}

std::string videoFilter(const Config& c) {
  std::vector<std::string> steps;
  if (c.FlipVertical) steps.emplace_back("vflip");
  if (c.inputWidth() != c.Width || c.inputHeight() != c.Height) {
    // One pass scales and converts to the encoder's pixel format; the padding then only copies.
    const Fit f = fitInto(c.Width, c.Height, c.inputWidth(), c.inputHeight());
    steps.push_back(fmt::format("scale={}:{}:flags=bilinear", f.w, f.h));
    steps.emplace_back("format=yuv420p");
    // Bars are needed only when the shapes differ: 1000x700 in 1280x720 is padded from 1028x720 at
    // x = 126, while 1920x1080 fills the picture.
    if (f.w != c.Width || f.h != c.Height)
      steps.push_back(fmt::format("pad={}:{}:{}:{}:black", c.Width, c.Height, f.x, f.y));
  }
  std::string out;
  for (const auto& s : steps) out += (out.empty() ? "" : ",") + s;
  return out;
}

std::pair<Config, base::Status> ConfigFromEnv(const base::EnvLookup& env) {
  Config cfg = DefaultConfig();
  cfg.StreamKey = env("YOUTUBE_STREAM_KEY");
  cfg.StreamURL = env("STREAM_URL");
  // STREAM_URL wins over the address built from the key, but the key stays in the record so that
  // secretsOf can still mask it.
  if (cfg.StreamURL.empty()) {
    if (cfg.StreamKey.empty())
      return {cfg, base::makeError("set YOUTUBE_STREAM_KEY (from YouTube Studio's Live Control Room) or STREAM_URL")};
    cfg.StreamURL = fmt::format("rtmp://{}/live2/{}", kIngestHost, cfg.StreamKey);
  }
  if (std::string enc = env("STREAM_ENCODER"); !enc.empty()) cfg.Encoder = enc;
  // A resolution sets size and bitrate together; unset or empty keeps the defaults. An unknown
  // value returns early, with the URL and encoder already filled in.
  if (std::string res = env("STREAM_RESOLUTION"); !res.empty()) {
    if (res == "720p") {
      cfg.Width = 1280, cfg.Height = 720, cfg.VideoBitrateKbps = 4000;
    } else if (res == "1080p") {
      cfg.Width = 1920, cfg.Height = 1080, cfg.VideoBitrateKbps = 6000;
    } else {
      return {cfg, base::makeError(fmt::sprintf("STREAM_RESOLUTION must be 720p or 1080p, got %s", base::quoted(res)))};
    }
  }
  base::Status st = cfg.validate();
  return {cfg, st};
}

std::vector<std::string> ffmpegArgs(const Config& c) {
  const std::string fps = std::to_string(c.FPS);
  // A keyframe every two seconds, 60 frames at 30 FPS. Passing it as both maximum and minimum
  // keeps the interval regular.
  const std::string gop = std::to_string(2 * c.FPS);
  const std::string rate = std::to_string(c.VideoBitrateKbps) + "k";
  // ffmpeg applies options to the next input or output named, so the raw frame format must precede
  // its own "-i". Size and pixel order must match the bytes written to the pipe, which carry no
  // header.
  std::vector<std::string> a = {"-hide_banner", "-loglevel", "warning", "-nostats",
                                "-f", "rawvideo", "-pix_fmt", c.InputPixels,
                                "-s", fmt::format("{}x{}", c.inputWidth(), c.inputHeight()), "-r", fps, "-i", "pipe:0",
                                "-f", "lavfi", "-i", "anullsrc=channel_layout=stereo:sample_rate=44100"};
  if (const std::string vf = videoFilter(c); !vf.empty()) a.insert(a.end(), {"-vf", vf});
  a.insert(a.end(), {"-c:v", c.Encoder});
  // These options are added for libx264 only, as another encoder may not know them.
  if (c.Encoder == "libx264") a.insert(a.end(), {"-preset", "veryfast", "-tune", "zerolatency"});
  a.insert(a.end(), {"-b:v", rate, "-maxrate", rate, "-bufsize", std::to_string(2 * c.VideoBitrateKbps) + "k"});
  a.insert(a.end(), {"-g", gop, "-keyint_min", gop});
  a.insert(a.end(), {"-pix_fmt", "yuv420p"});
  a.insert(a.end(), {"-c:a", "aac", "-b:a", "128k", "-ar", "44100"});
  // The silent audio source never ends, so this lets the output finish once the frame pipe is
  // closed.
  a.insert(a.end(), {"-shortest"});
  a.insert(a.end(), {"-rw_timeout", "10000000"});
  a.insert(a.end(), {"-f", "flv", c.StreamURL});
  return a;
}

namespace {
// Skips empty and repeated texts, so callers can pass URL parts unchecked.
void addSecret(std::vector<std::string>& out, std::string s) {
  if (!s.empty() && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(std::move(s));
}
}  // namespace

std::vector<std::string> secretsOf(const Config& cfg) {
  std::vector<std::string> out;
  addSecret(out, cfg.StreamKey);
  const auto url = base::parseUrl(cfg.StreamURL);
  if (!url) {
    addSecret(out, cfg.StreamURL);
    return out;
  }
  // Query: the whole of it and every value.
  addSecret(out, url->query);
  std::size_t start = 0;
  while (start < url->query.size()) {
    std::size_t end = url->query.find('&', start);
    if (end == std::string::npos) end = url->query.size();
    const std::string pair = url->query.substr(start, end - start);
    if (std::size_t eq = pair.find('='); eq != std::string::npos) addSecret(out, pair.substr(eq + 1));
    start = end + 1;
  }
  if (!url->user.empty() || !url->password.empty()) {
    addSecret(out, url->password.empty() ? url->user : url->user + ":" + url->password);
    addSecret(out, url->user);
    addSecret(out, url->password);
  }
  addSecret(out, url->fragment);
  // The path: the application name is what the service's ingest is known by; whatever follows
  // it (one segment or many) may hold the key.
  std::string path = url->path;
  while (!path.empty() && path.front() == '/') path.erase(path.begin());
  while (!path.empty() && path.back() == '/') path.pop_back();
  const std::size_t slash = path.find('/');
  if (slash == std::string::npos) {
    addSecret(out, path);  // only one segment: it may be the key itself
    return out;
  }
  const std::string rest = path.substr(slash + 1);
  addSecret(out, rest);
  // For "live2/abc/def" this adds "abc" and "def" after the whole "abc/def". Empty segments from
  // doubled slashes are dropped by addSecret.
  for (std::size_t b = 0; b <= rest.size();) {
    std::size_t e = rest.find('/', b);
    if (e == std::string::npos) e = rest.size();
    addSecret(out, rest.substr(b, e - b));
    b = e + 1;
  }
  return out;
}

}  // namespace stream
