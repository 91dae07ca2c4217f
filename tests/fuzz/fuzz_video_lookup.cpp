// The chat reader's video side on any text: the first line is what YOUTUBE_CHAT may hold (a
// video ID, a watch, live or short link, or a chat ID), the rest is the answer of the video
// lookup. Properties: a video ID found is 11 characters of the ID alphabet and is found again
// in itself; the same text gives the same answer twice; a live chat ID read, written back as
// the service would send it, reads again the same; refusals name the video or the call.
#include <algorithm>

#include "base/json.h"
#include "chat/reader.h"
#include "fuzz_check.h"

using fuzz::check;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest = fuzz::text(data, size);
  const std::string_view chatText = fuzz::firstLine(rest);

  const std::string id = chat::videoID(chatText);
  check(id == chat::videoID(chatText), "the same video ID twice");
  if (!id.empty()) {
    check(id.size() == 11 && std::all_of(id.begin(), id.end(),
                                          [](char c) {
                                            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                                   (c >= '0' && c <= '9') || c == '_' || c == '-';
                                          }),
          "a video ID is 11 characters of the ID alphabet", id);
    check(chat::videoID(id) == id, "a video ID is its own video ID", id);
  }

  const std::string video = "dQw4w9WgXcQ";
  const auto chatID = chat::liveChatFromAnswer(rest, video);
  const auto again = chat::liveChatFromAnswer(rest, video);
  check(chatID.ok() == again.ok(), "the same answer twice");
  if (!chatID.ok()) {
    const std::string& m = chatID.error().message;
    check(m == again.error().message, "the same refusal twice");
    check(m.rfind("YouTube API videos: ", 0) == 0 || m.find("\"" + video + "\"") != std::string::npos,
          "a refusal names the call or the video", m);
    return 0;
  }
  check(*chatID == *again, "the same chat ID twice");
  base::Json doc;
  doc["items"] = base::Json::array();
  base::Json item;
  item["liveStreamingDetails"] = base::Json::object();
  if (!chatID->empty()) item["liveStreamingDetails"]["activeLiveChatId"] = *chatID;
  doc["items"].push_back(item);
  const auto back = chat::liveChatFromAnswer(doc.dump(), video);
  check(back.ok() && *back == *chatID, "what is written reads again the same");
  return 0;
}
