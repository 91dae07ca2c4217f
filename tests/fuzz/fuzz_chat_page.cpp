// The live chat reader's page answer (liveChat/messages) on any text. Properties: the same
// text gives the same answer twice; a page read waits 2 to 30 seconds and accounts for every
// item (a text message, a skipped other type, or a malformed item noted on one line); what is
// read, written back as the service would send it, reads again the same.
#include <chrono>

#include "base/json.h"
#include "chat/reader.h"
#include "fuzz_check.h"

namespace {

using fuzz::check;

bool samePage(const chat::Page& a, const chat::Page& b) {
  if (a.nextPageToken != b.nextPageToken || a.wait != b.wait || a.messages.size() != b.messages.size()) return false;
  for (std::size_t i = 0; i < a.messages.size(); ++i) {
    const auto &x = a.messages[i], &y = b.messages[i];
    if (x.AuthorID != y.AuthorID || x.Author != y.Author || x.Text != y.Text) return false;
  }
  return true;
}

// The page as the service writes it.
std::string write(const chat::Page& p) {
  base::Json doc = base::Json::object();
  if (!p.nextPageToken.empty()) doc["nextPageToken"] = p.nextPageToken;
  doc["pollingIntervalMillis"] = std::chrono::duration_cast<std::chrono::milliseconds>(p.wait).count();
  doc["items"] = base::Json::array();
  for (const auto& m : p.messages) {
    base::Json item;
    item["snippet"]["type"] = "textMessageEvent";
    item["snippet"]["textMessageDetails"]["messageText"] = m.Text;
    item["authorDetails"]["channelId"] = m.AuthorID;
    item["authorDetails"]["displayName"] = m.Author;
    doc["items"].push_back(item);
  }
  return doc.dump();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body = fuzz::text(data, size);
  const auto page = chat::pageFromAnswer(body);
  const auto again = chat::pageFromAnswer(body);
  check(page.ok() == again.ok(), "the same answer twice");
  if (!page.ok()) {
    check(page.error().message == again.error().message, "the same refusal twice");
    check(page.error().message.rfind("YouTube API liveChat/messages: ", 0) == 0, "a refusal names the call",
          page.error().message);
    return 0;
  }
  check(samePage(*page, *again) && page->skippedOtherTypes == again->skippedOtherTypes &&
            page->malformed == again->malformed,
        "the same page twice");
  using namespace std::chrono_literals;
  check(page->wait >= 2s && page->wait <= 30s, "the wait is 2 to 30 seconds");
  auto doc = base::parseJson(body);
  std::size_t items = 0;
  if (doc.ok() && doc->is_object())
    if (auto it = doc->find("items"); it != doc->end() && it->is_array()) items = it->size();
  check(page->messages.size() + page->skippedOtherTypes + page->malformed.size() == items,
        "every item is a message, another type or malformed");
  for (const std::string& line : page->malformed)
    check(line.find('\n') == std::string::npos && line.find('\r') == std::string::npos, "a malformed item's note is one line",
          line);

  const std::string written = write(*page);
  const auto back = chat::pageFromAnswer(written);
  check(back.ok() && samePage(*back, *page) && back->skippedOtherTypes == 0 && back->malformed.empty(),
        "what is written reads again the same",
        written);
  return 0;
}
