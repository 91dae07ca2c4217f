#pragma once
// The broadcast configuration: where the encoder pushes the stream and how it encodes it.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/env.h"
#include "base/result.h"

namespace stream {

// The service's primary RTMP ingest host; the stream URL is "rtmp://" + host + "/live2/" + key.
inline constexpr std::string_view kIngestHost = "a.rtmp.youtube.com";

struct Config {
  std::string StreamURL;  // full RTMP target, stream key included
  std::string StreamKey;  // kept only so that it can be masked in logged lines; may be empty
  int Width = 1280;
  int Height = 720;
  int FPS = 30;
  int VideoBitrateKbps = 4000;
  std::string Encoder = "libx264";
  bool FlipVertical = false;
  // The frames handed to the encoder when they are not of the stream's size (the game's screen
  // as it is): the encoder scales them to fit the stream, centred, the rest black. 0: the
  // stream's size.
  int InputWidth = 0;
  int InputHeight = 0;
  // Their byte order, "rgba" or "bgra": whichever the renderer reads back without converting.
  std::string InputPixels = "rgba";

  int inputWidth() const { return InputWidth > 0 ? InputWidth : Width; }
  int inputHeight() const { return InputHeight > 0 ? InputHeight : Height; }
  // Bytes of one frame handed over (rows top to bottom, 8 bits per component).
  std::size_t frameSize() const {
    return static_cast<std::size_t>(inputWidth()) * static_cast<std::size_t>(inputHeight()) * 4;
  }
  base::Status validate() const;
};

// Where a frame of iw x ih goes in the stream's fw x fh picture: scaled to fit and centred,
// every figure even (as the encoder's 4:2:0 pictures need).
struct Fit {
  int w = 0, h = 0, x = 0, y = 0;
  friend bool operator==(const Fit&, const Fit&) = default;
};
Fit fitInto(int fw, int fh, int iw, int ih);

// The encoder's video filter for a configuration: flipping, then scaling and centring frames
// not of the stream's size; empty when there is nothing to do.
std::string videoFilter(const Config& c);

Config DefaultConfig();

// The configuration from YOUTUBE_STREAM_KEY, STREAM_URL, STREAM_ENCODER and STREAM_RESOLUTION.
// The record is filled as far as possible even when the status is an error.
std::pair<Config, base::Status> ConfigFromEnv(const base::EnvLookup& env = base::processEnv);

// The encoder's argument list (without the program name).
std::vector<std::string> ffmpegArgs(const Config& cfg);

// Every text of the configuration that must never show in a log line: the stream key and,
// from the URL, everything after the application name (the first path segment), whole and
// segment by segment (the last segment too when it is the only one), its user information
// (and password), its query (and each query value) and its fragment; the whole URL when it
// does not parse. Masked with base::maskSecrets.
std::vector<std::string> secretsOf(const Config& cfg);

}  // namespace stream
