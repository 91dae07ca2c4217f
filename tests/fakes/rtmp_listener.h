#pragma once
// A real RTMP receiver on 127.0.0.1: "ffmpeg -listen 1" that accepts one publisher on
// rtmp://127.0.0.1:PORT/APP/KEY and copies what arrives into an FLV file.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

namespace fakes {

class RtmpListener {
 public:
  RtmpListener(int port, std::string path, std::string outFile, std::string logFile = "/dev/null");
  ~RtmpListener();
  RtmpListener(const RtmpListener&) = delete;
  RtmpListener& operator=(const RtmpListener&) = delete;

  // Waits until the port accepts connections (checked without connecting).
  bool waitListening(std::chrono::milliseconds timeout) const;
  // Waits until a publisher is connected.
  bool waitConnected(std::chrono::milliseconds timeout) const;
  // Waits for the receiver to end (it does after its publisher leaves); its exit code.
  std::optional<int> waitExit(std::chrono::milliseconds timeout);
  // Ends the receiver at once, as if the ingest server went away.
  void kill();
  bool running() const { return pid_ > 0; }

 private:
  int port_;
  pid_t pid_ = -1;
};

// The streams of a media file as ffprobe reports them (its JSON "streams" list as text).
std::string probeStreams(const std::string& file);

}  // namespace fakes
