// The token endpoint's answer on any text: the first line is the HTTP status, the rest the
// body. Properties: the same answer twice; a reply is only given for status 200 without
// "error", its life within 0 to a day; a refusal is the "token" call's error with a message,
// temporary for server failures; a reply written back as the service would send it reads
// again the same.
#include "base/json.h"
#include "chat/oauth.h"
#include "fuzz_check.h"

using fuzz::check;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view body = fuzz::text(data, size);
  const int status = fuzz::statusOf(body);
  const auto r = chat::tokenReplyFrom(status, body);
  const auto again = chat::tokenReplyFrom(status, body);
  check(r.ok() == again.ok(), "the same answer twice");
  if (!r.ok()) {
    const base::Error& e = r.error();
    check(e.message == again.error().message && e.temporary == again.error().temporary, "the same refusal twice");
    check(e.message.rfind("YouTube API token: ", 0) == 0 && e.message.size() > 19, "a refusal names the call",
          e.message);
    if (status >= 500) check(e.temporary, "server failures are temporary");
    return 0;
  }
  check(status == 200 && r->Error.empty(), "a reply only for 200 without an error");
  check(r->ExpiresIn >= 0 && r->ExpiresIn <= chat::kMaxTokenLifetime.count(), "a life of 0 to a day");
  check(r->AccessToken == again->AccessToken && r->RefreshToken == again->RefreshToken &&
            r->ExpiresIn == again->ExpiresIn && r->Description == again->Description,
        "the same reply twice");

  base::Json doc = base::Json::object();
  doc["access_token"] = r->AccessToken;
  doc["refresh_token"] = r->RefreshToken;
  doc["expires_in"] = r->ExpiresIn;
  if (!r->Description.empty()) doc["error_description"] = r->Description;
  const auto back = chat::tokenReplyFrom(200, doc.dump());
  check(back.ok() && back->AccessToken == r->AccessToken && back->RefreshToken == r->RefreshToken &&
            back->ExpiresIn == r->ExpiresIn && back->Description == r->Description,
        "what is written reads again the same", doc.dump());
  return 0;
}
