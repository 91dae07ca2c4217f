/*
 * Drives an ffmpeg child as RTMP receiver through the process helpers. The constructor only starts
 * it, so a test calls waitListening before it publishes and waitConnected after. A positive pid_
 * marks a child not yet reaped by waitExit or kill.
 */
#include "fakes/rtmp_listener.h"

#include <thread>

#include "fakes/process_util.h"

namespace fakes {

RtmpListener::RtmpListener(int port, std::string path, std::string outFile, std::string logFile) : port_(port) {
  // With -flush_packets 1 each packet is written out at once, so the file grows while the stream
  // runs. A failed start leaves pid_ at -1.
  pid_ = spawnProcess({"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "warning", "-y", "-analyzeduration", "500000", "-listen", "1", "-i",
                       "rtmp://127.0.0.1:" + std::to_string(port) + "/" + path, "-c", "copy", "-flush_packets", "1", "-f", "flv", outFile},
                      "/dev/null", logFile);
}

RtmpListener::~RtmpListener() { kill(); }

bool RtmpListener::waitConnected(std::chrono::milliseconds timeout) const {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < until) {
    if (portConnected(port_)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool RtmpListener::waitListening(std::chrono::milliseconds timeout) const {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < until) {
    if (portListening(port_)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::optional<int> RtmpListener::waitExit(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return -1;
  auto code = fakes::waitExit(pid_, timeout);
  // The pid is forgotten once reaped, since the system may give the number to another process and
  // kill() would then hit that one.
  if (code) pid_ = -1;
  return code;
}

void RtmpListener::kill() {
  if (pid_ > 0) killAndReap(pid_);
  pid_ = -1;
}

std::string probeStreams(const std::string& file) {
  return runCapture({"ffprobe", "-v", "error", "-show_entries",
                     "stream=codec_type,codec_name,width,height,r_frame_rate,sample_rate,channels", "-of", "json", file},
                    std::chrono::seconds(30))
      .out;
}

}  // namespace fakes
