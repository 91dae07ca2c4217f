#include <gtest/gtest.h>

#include <algorithm>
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

TEST(StreamConfig, FramesOfAnotherSizeAreScaledToFitAndCentredByTheEncoder) {
  struct Case {
    int fw, fh, iw, ih;
    stream::Fit fit;
    const char* filter;
  };
  const Case cases[] = {
      {1280, 720, 1280, 720, {1280, 720, 0, 0}, ""},
      {1280, 720, 1280, 800, {1152, 720, 64, 0}, "scale=1152:720:flags=bilinear,format=yuv420p,pad=1280:720:64:0:black"},
      {1920, 1080, 1280, 800, {1728, 1080, 96, 0}, "scale=1728:1080:flags=bilinear,format=yuv420p,pad=1920:1080:96:0:black"},
      // Odd figures come out even: 1024 x 700 fits as 1053.3 x 720, centred 113.3 from the left.
      {1280, 720, 1024, 700, {1054, 720, 112, 0}, "scale=1054:720:flags=bilinear,format=yuv420p,pad=1280:720:112:0:black"},
      {1280, 720, 641, 481, {960, 720, 160, 0}, "scale=960:720:flags=bilinear,format=yuv420p,pad=1280:720:160:0:black"},
      // A frame of the stream's shape is only scaled; a tall one is centred from the top.
      {1920, 1080, 1280, 720, {1920, 1080, 0, 0}, "scale=1920:1080:flags=bilinear,format=yuv420p"},
      {1280, 720, 640, 960, {480, 720, 400, 0}, "scale=480:720:flags=bilinear,format=yuv420p,pad=1280:720:400:0:black"},
      {1280, 720, 2000, 400, {1280, 256, 0, 232}, "scale=1280:256:flags=bilinear,format=yuv420p,pad=1280:720:0:232:black"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.iw << "x" << c.ih << " into " << c.fw << "x" << c.fh);
    EXPECT_EQ(stream::fitInto(c.fw, c.fh, c.iw, c.ih), c.fit);
    auto cfg = stream::DefaultConfig();
    cfg.StreamURL = "rtmp://127.0.0.1/live2/k";
    cfg.Width = c.fw, cfg.Height = c.fh;
    cfg.InputWidth = c.iw, cfg.InputHeight = c.ih;
    cfg.InputPixels = "bgra";
    ASSERT_TRUE(cfg.validate().ok());
    EXPECT_EQ(stream::videoFilter(cfg), c.filter);
    EXPECT_EQ(cfg.frameSize(), static_cast<std::size_t>(c.iw) * c.ih * 4);
    const auto args = stream::ffmpegArgs(cfg);
    const auto size = std::find(args.begin(), args.end(), "-s");
    ASSERT_NE(size, args.end());
    EXPECT_EQ(*(size + 1), std::to_string(c.iw) + "x" + std::to_string(c.ih));
    EXPECT_EQ(*(std::find(args.begin(), args.end(), "-pix_fmt") + 1), "bgra");
    EXPECT_EQ(std::count(args.begin(), args.end(), "-vf"), *c.filter ? 1 : 0);
    // The output stays as it was: H.264 in 4:2:0 at the stream's rate, a key frame every 2 s.
    EXPECT_EQ(*(std::find(args.rbegin(), args.rend(), "-pix_fmt") - 1), "yuv420p");
    EXPECT_EQ(*(std::find(args.begin(), args.end(), "-g") + 1), "60");
  }
  // Flipped frames are flipped before they are scaled.
  auto cfg = stream::DefaultConfig();
  cfg.StreamURL = "rtmp://127.0.0.1/live2/k";
  cfg.FlipVertical = true;
  cfg.InputWidth = 1280, cfg.InputHeight = 800;
  EXPECT_EQ(stream::videoFilter(cfg), "vflip,scale=1152:720:flags=bilinear,format=yuv420p,pad=1280:720:64:0:black");

  struct Bad {
    int w, h;
    const char* pixels;
    const char* message;
  };
  for (const Bad& b : {Bad{0, 720, "rgba", "input size must be both 0 or both within 1 to 8192, got 0x720"},
                       Bad{-2, -2, "rgba", "input size must be both 0 or both within 1 to 8192, got -2x-2"},
                       Bad{9000, 100, "rgba", "input size must be both 0 or both within 1 to 8192, got 9000x100"},
                       Bad{640, 480, "yuv420p", "InputPixels must be rgba or bgra, got \"yuv420p\""}}) {
    auto bad = cfg;
    bad.InputWidth = b.w, bad.InputHeight = b.h, bad.InputPixels = b.pixels;
    EXPECT_EQ(bad.validate().message(), b.message);
  }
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
