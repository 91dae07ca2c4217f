#include <gtest/gtest.h>

#include <map>

#include "fakes/log_capture.h"
#include "base/text.h"
#include "stream/config.h"
#include "stream/encoder.h"

namespace {

base::EnvLookup envOf(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](std::string_view name) {
    auto it = vars.find(std::string(name));
    return it == vars.end() ? std::string() : it->second;
  };
}

TEST(StreamConfig, FromEnvironment) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string url, error;
    int width, height, kbps;
    std::string encoder;
  };
  const Case cases[] = {
      {{}, "", "set YOUTUBE_STREAM_KEY (from YouTube Studio's Live Control Room) or STREAM_URL", 1280, 720, 4000, "libx264"},
      {{{"YOUTUBE_STREAM_KEY", "abcd-1234"}}, "rtmp://a.rtmp.youtube.com/live2/abcd-1234", "", 1280, 720, 4000, "libx264"},
      {{{"YOUTUBE_STREAM_KEY", "k"}, {"STREAM_URL", "rtmp://example.test/app/other"}},
       "rtmp://example.test/app/other", "", 1280, 720, 4000, "libx264"},
      {{{"YOUTUBE_STREAM_KEY", "k"}, {"STREAM_RESOLUTION", "1080p"}, {"STREAM_ENCODER", "h264_nvenc"}},
       "rtmp://a.rtmp.youtube.com/live2/k", "", 1920, 1080, 6000, "h264_nvenc"},
      {{{"YOUTUBE_STREAM_KEY", "k"}, {"STREAM_RESOLUTION", "4k"}}, "rtmp://a.rtmp.youtube.com/live2/k",
       "STREAM_RESOLUTION must be 720p or 1080p, got \"4k\"", 1280, 720, 4000, "libx264"},
  };
  for (const auto& c : cases) {
    auto [cfg, st] = stream::ConfigFromEnv(envOf(c.env));
    EXPECT_EQ(st.ok() ? "" : st.error().message, c.error);
    EXPECT_EQ(cfg.StreamURL, c.url);
    EXPECT_EQ(cfg.Width, c.width);
    EXPECT_EQ(cfg.Height, c.height);
    EXPECT_EQ(cfg.VideoBitrateKbps, c.kbps);
    EXPECT_EQ(cfg.Encoder, c.encoder);
    EXPECT_EQ(cfg.FPS, 30);
  }
}

TEST(StreamConfig, ValidateFirstFailureWins) {
  auto cfg = stream::DefaultConfig();
  EXPECT_EQ(cfg.validate().message(), "StreamURL is empty");
  cfg.StreamURL = "rtmp://x/y/z";
  EXPECT_TRUE(cfg.validate().ok());
  EXPECT_EQ(cfg.frameSize(), 1280u * 720u * 4u);
  auto bad = cfg;
  bad.Width = 1279;
  EXPECT_EQ(bad.validate().message(), "width and height must be positive and even, got 1279x720");
  bad = cfg;
  bad.Height = 0;
  bad.FPS = 0;
  EXPECT_EQ(bad.validate().message(), "width and height must be positive and even, got 1280x0");
  bad = cfg;
  bad.FPS = -1;
  EXPECT_EQ(bad.validate().message(), "FPS must be positive, got -1");
  bad = cfg;
  bad.VideoBitrateKbps = 0;
  EXPECT_EQ(bad.validate().message(), "VideoBitrateKbps must be positive, got 0");
  bad = cfg;
  bad.Encoder = "";
  EXPECT_EQ(bad.validate().message(), "Encoder is empty");
}

TEST(StreamConfig, EncoderArguments) {
  auto cfg = stream::DefaultConfig();
  cfg.StreamURL = "rtmp://a.rtmp.youtube.com/live2/KEY";
  const std::vector<std::string> want = {
      "-hide_banner", "-loglevel", "warning", "-nostats", "-f", "rawvideo", "-pix_fmt", "rgba", "-s", "1280x720",
      "-r", "30", "-i", "pipe:0", "-f", "lavfi", "-i", "anullsrc=channel_layout=stereo:sample_rate=44100",
      "-c:v", "libx264", "-preset", "veryfast", "-tune", "zerolatency", "-b:v", "4000k", "-maxrate", "4000k",
      "-bufsize", "8000k", "-g", "60", "-keyint_min", "60", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k",
      "-ar", "44100", "-shortest", "-rw_timeout", "10000000", "-f", "flv", "rtmp://a.rtmp.youtube.com/live2/KEY"};
  EXPECT_EQ(stream::ffmpegArgs(cfg), want);

  cfg.Encoder = "h264_vaapi";
  cfg.FlipVertical = true;
  auto args = stream::ffmpegArgs(cfg);
  EXPECT_EQ(std::count(args.begin(), args.end(), "-preset"), 0);
  EXPECT_EQ(std::count(args.begin(), args.end(), "-tune"), 0);
  auto vf = std::find(args.begin(), args.end(), "-vf");
  ASSERT_NE(vf, args.end());
  EXPECT_EQ(*(vf + 1), "vflip");
  EXPECT_LT(vf, std::find(args.begin(), args.end(), "-c:v"));
}

TEST(StreamConfig, SecretsOfTheUrlAreMasked) {
  struct Case {
    std::string key, url, line, want;
  };
  const Case cases[] = {
      {"abcd-1234", "rtmp://a.rtmp.youtube.com/live2/abcd-1234",
       "rtmp://a.rtmp.youtube.com/live2/abcd-1234: Connection refused",
       "rtmp://a.rtmp.youtube.com/live2/****: Connection refused"},
      // No key variable: the key inside STREAM_URL is still masked.
      {"", "rtmp://ingest.example/app/s3cr3t-key", "rtmp://ingest.example/app/s3cr3t-key: I/O error",
       "rtmp://ingest.example/app/****: I/O error"},
      {"", "rtmps://bob:hunter2@ingest.example:443/app/stream?token=xyz&sig=q9",
       "rtmps://bob:hunter2@ingest.example:443/app/stream?token=xyz&sig=q9 failed; password hunter2, sig q9",
       "rtmps://****@ingest.example:443/app/****?**** failed; password ****, sig ****"},
      {"", "rtmp://ingest.example/live/key123/", "opening rtmp://ingest.example/live/key123/",
       "opening rtmp://ingest.example/live/****/"},
      {"", "rtmp://ingest.example/live/k3y#tail9", "rtmp://ingest.example/live/k3y#tail9 refused",
       "rtmp://ingest.example/live/****#**** refused"},
      // Everything after the application name: a key in another segment than the last.
      {"", "rtmp://ingest.example/app/k3y-in-between/stream", "rtmp://ingest.example/app/k3y-in-between/stream: refused (k3y-in-between)",
       "rtmp://ingest.example/app/****: refused (****)"},
      // A key in the query or in the user information alone.
      {"", "rtmp://ingest.example/live2/name?k3y-as-query", "rtmp://ingest.example/live2/name?k3y-as-query failed",
       "rtmp://ingest.example/live2/****?**** failed"},
      {"", "rtmp://k3y-as-user@ingest.example/live2", "rtmp://k3y-as-user@ingest.example/live2: denied for k3y-as-user",
       "rtmp://****@ingest.example/****: denied for ****"},
      // An address that does not parse is masked whole.
      {"", "rtmp://ingest example/live/k3y", "rtmp://ingest example/live/k3y: Invalid argument", "****: Invalid argument"},
      // A key that leaves the address unparsable: the whole address goes first, then the key.
      {"k3y\x1a", "rtmp://ingest.example/live2/k3y\x1a", "rtmp://ingest.example/live2/k3y\x1a refused; key k3y\x1a",
       "**** refused; key ****"},
  };
  for (const auto& c : cases) {
    stream::Config cfg;
    cfg.StreamKey = c.key;
    cfg.StreamURL = c.url;
    EXPECT_EQ(base::maskSecrets(c.line, stream::secretsOf(cfg)), c.want) << c.url;
  }
}

TEST(StreamConfig, LineLoggerSplitsLinesAndMasks) {
  fakes::LogCapture log;
  {
    stream::LineLogger lg("[ffmpeg] ", {"KEY42"});
    lg.write("first line with KE");
    lg.write("Y42\r\nsecond\nthi");
    lg.write("rd KEY42 no newline");
    lg.flush();
    lg.flush();
    lg.write("\x1b[31mred\x1b[0m KEY42\x7f\n");  // control characters are escaped
  }
  auto lines = log.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[3].find("[ffmpeg] \\x1b[31mred\\x1b[0m ****\\x7f\n"), std::string::npos) << lines[3];
  EXPECT_NE(lines[0].find("[ffmpeg] first line with ****\n"), std::string::npos);
  EXPECT_NE(lines[1].find("[ffmpeg] second\n"), std::string::npos);
  EXPECT_NE(lines[2].find("[ffmpeg] third **** no newline\n"), std::string::npos);
  EXPECT_FALSE(log.contains("KEY42"));
}

TEST(StreamConfig, RunawayLineIsLoggedInPiecesWithoutLeakingTheKey) {
  fakes::LogCapture log;
  const std::string key = "SECRET-STREAM-KEY";
  stream::LineLogger lg("[ffmpeg] ", {key});
  std::string blob;
  for (int i = 0; i < 3000; ++i) blob += "xx" + key + "yy";  // no line break at all
  for (std::size_t i = 0; i < blob.size(); i += 777) lg.write(std::string_view(blob).substr(i, 777));
  lg.flush();
  EXPECT_GT(log.lines().size(), 1u);
  EXPECT_FALSE(log.contains(key));
  EXPECT_FALSE(log.contains("SECRET-STREAM"));
}

}  // namespace
