#pragma once
// Errors of the video service's API and how they are told apart: temporary ones are worth
// retrying later, the others are configuration faults.
#include <string>
#include <string_view>

#include "base/result.h"

namespace chat {

struct APIError {
  std::string Method;  // the API path called, e.g. "liveChat/messages"
  int Status = 0;      // HTTP status
  std::string Reason;  // first reason code the service gave, or empty
  std::string Message; // the service's message without HTML tags, control characters escaped;
                       // or the status text

  std::string text() const { return "YouTube API " + Method + ": " + Message; }
  // Quota, rate limits, the service's backend, or any status of 500 and more.
  bool temporary() const;
  base::Error toError() const { return base::makeError(text(), temporary()); }
};

// Reads the service's error document ({"error": {"message", "errors": [{"reason"}]}}) of a
// failed call; a body that does not decode gives the status text. The message is the service's
// text, so its control characters are escaped: it ends up in log lines.
APIError apiErrorFrom(std::string method, int status, std::string_view body);

// Removes every HTML tag (from "<" to the next ">") and trims the result.
std::string stripTags(std::string_view s);

// Masks the API key in an error's text: "key=" + the escaped key becomes "key=REDACTED", and any
// other occurrence of the key (raw or escaped) "REDACTED". The temporary flag is kept.
base::Error redact(base::Error err, const std::string& key);

// Whether an error is worth retrying later rather than a configuration fault.
inline bool Temporary(const base::Error& err) { return err.temporary; }

}  // namespace chat
