// The older token file ("youtube-token.json") on any text. Properties: the same text gives the
// same token twice; a token is only read from a JSON object whose "refresh_token" is a text,
// and is that text; a file written with the token read reads again the same.
#include "base/json.h"
#include "chat/credential_store.h"
#include "fuzz_check.h"

using fuzz::check;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text(data, size);
  const std::string token = chat::savedTokenFromText(text);
  check(chat::savedTokenFromText(text) == token, "the same token twice");
  auto json = base::parseJson(text);
  const bool holdsText = json && json->is_object() && json->contains("refresh_token") && (*json)["refresh_token"].is_string();
  if (!holdsText) check(token.empty(), "no token without a \"refresh_token\" text");
  else check(token == (*json)["refresh_token"].get<std::string>(), "the token is the file's text");

  base::Json written = base::Json::object();
  written["refresh_token"] = token;
  check(chat::savedTokenFromText(written.dump()) == token, "what is written reads again the same");
  return 0;
}
