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

  // Bytes of one RGBA frame (rows top to bottom, 8 bits per component).
  std::size_t frameSize() const {
    return static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height) * 4;
  }
  base::Status validate() const;
};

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
