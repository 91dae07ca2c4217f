// The broadcast configuration from the environment on any text: the lines are, in order,
// YOUTUBE_STREAM_KEY, STREAM_URL, STREAM_ENCODER and STREAM_RESOLUTION (missing lines are
// unset). Properties: the same answer twice; an accepted configuration validates, has one of
// the two presets, the URL given or the one made from the key, and an encoder; the encoder's
// argument list ends with the URL; no secret of the configuration survives masking, in the
// URL or in a line that quotes it.
#include <map>

#include "base/env.h"
#include "fuzz_check.h"
#include "base/text.h"
#include "stream/config.h"

namespace {

using fuzz::check;

bool same(const stream::Config& a, const stream::Config& b) {
  return a.StreamURL == b.StreamURL && a.StreamKey == b.StreamKey && a.Width == b.Width && a.Height == b.Height &&
         a.FPS == b.FPS && a.VideoBitrateKbps == b.VideoBitrateKbps && a.Encoder == b.Encoder &&
         a.FlipVertical == b.FlipVertical;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest = fuzz::text(data, size);
  std::map<std::string, std::string, std::less<>> env;
  for (const char* name : {"YOUTUBE_STREAM_KEY", "STREAM_URL", "STREAM_ENCODER", "STREAM_RESOLUTION"})
    env[name] = std::string(fuzz::firstLine(rest));
  const base::EnvLookup lookup = [&](std::string_view name) {
    auto it = env.find(name);
    return it == env.end() ? std::string() : it->second;
  };
  const auto [cfg, st] = stream::ConfigFromEnv(lookup);
  const auto [cfg2, st2] = stream::ConfigFromEnv(lookup);
  check(same(cfg, cfg2) && st.ok() == st2.ok() && st.message() == st2.message(), "the same answer twice");

  const std::vector<std::string> secrets = stream::secretsOf(cfg);
  const std::string line = "[ffmpeg] " + cfg.StreamURL + " key " + cfg.StreamKey + ": Connection refused";
  for (const std::string& text : {cfg.StreamURL, line}) {
    const std::string masked = base::maskSecrets(text, secrets);
    // "****" cannot hide a secret that holds a '*' itself.
    for (const std::string& secret : secrets)
      if (secret.find('*') == std::string::npos)
        check(masked.find(secret) == std::string::npos, "no secret survives masking", secret + " in " + masked);
  }
  if (!st.ok()) return 0;

  check(cfg.validate().ok(), "an accepted configuration validates");
  const bool p720 = cfg.Width == 1280 && cfg.Height == 720 && cfg.VideoBitrateKbps == 4000;
  const bool p1080 = cfg.Width == 1920 && cfg.Height == 1080 && cfg.VideoBitrateKbps == 6000;
  check(p720 || p1080, "one of the two presets");
  check(cfg.frameSize() == static_cast<std::size_t>(cfg.Width) * cfg.Height * 4, "frame size");
  const std::string& url = env["STREAM_URL"];
  const std::string& key = env["YOUTUBE_STREAM_KEY"];
  check(cfg.StreamURL == (url.empty() ? "rtmp://" + std::string(stream::kIngestHost) + "/live2/" + key : url),
        "the URL given or made from the key");
  check(!cfg.Encoder.empty() && (env["STREAM_ENCODER"].empty() || cfg.Encoder == env["STREAM_ENCODER"]), "the encoder");
  const auto args = stream::ffmpegArgs(cfg);
  check(!args.empty() && args.back() == cfg.StreamURL, "the arguments end with the URL");
  return 0;
}
