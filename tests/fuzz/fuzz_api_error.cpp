// The service's error answers on any text: the first line is the HTTP status, the rest the
// body. Properties: the same answer twice; the error always has a message, without complete
// HTML tags, with the call's name in front; it is temporary exactly for a server failure or a
// quota or rate reason; written back as the service would send it, it reads again the same.
#include <array>

#include "base/json.h"
#include "chat/api_error.h"
#include "fuzz_check.h"

using fuzz::check;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view body = fuzz::text(data, size);
  const int status = fuzz::statusOf(body);
  const chat::APIError e = chat::apiErrorFrom("liveChat/messages", status, body);
  const chat::APIError e2 = chat::apiErrorFrom("liveChat/messages", status, body);
  check(e.Method == e2.Method && e.Status == e2.Status && e.Reason == e2.Reason && e.Message == e2.Message,
        "the same answer twice");
  check(!e.Message.empty(), "an error always has a message");
  check(chat::stripTags(e.Message) == e.Message, "no complete tag is left in the message", e.Message);
  check(e.text() == "YouTube API liveChat/messages: " + e.Message, "the text names the call");
  static constexpr std::array<std::string_view, 5> kTemporary = {"quotaExceeded", "dailyLimitExceeded",
                                                                 "rateLimitExceeded", "userRateLimitExceeded",
                                                                 "backendError"};
  const bool quota = std::find(kTemporary.begin(), kTemporary.end(), e.Reason) != kTemporary.end();
  check(e.temporary() == (status >= 500 || quota), "temporary exactly for server failures and quotas");
  check(e.toError().temporary == e.temporary() && e.toError().message == e.text(), "the error carries both");

  base::Json doc;
  doc["error"]["message"] = e.Message;
  doc["error"]["errors"] = base::Json::array({base::Json{{"reason", e.Reason}}});
  const chat::APIError back = chat::apiErrorFrom("liveChat/messages", status, doc.dump());
  check(back.Message == e.Message && back.Reason == e.Reason, "what is written reads again the same", doc.dump());
  return 0;
}
