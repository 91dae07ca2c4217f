/*
 * Turns a failed call's status and JSON body into an APIError, and removes a key from error text.
 * Each level of the document is checked for its type before it is read, so an unexpected shape
 * leaves fields empty and the message falls back to the status. The status and reason together
 * then decide whether the error counts as temporary.
 */
#include "chat/api_error.h"

#include <array>

#include "base/json.h"
#include "base/text.h"
#include "chat/http.h"

namespace chat {

namespace {
constexpr std::array<std::string_view, 5> kTemporaryReasons = {"quotaExceeded", "dailyLimitExceeded", "rateLimitExceeded",
                                                               "userRateLimitExceeded", "backendError"};

void replaceAll(std::string& s, const std::string& what, const std::string& with) {
  // An empty search text matches at every position, so the loop would never end.
  if (what.empty()) return;
  std::size_t pos = 0;
  while ((pos = s.find(what, pos)) != std::string::npos) {
    s.replace(pos, what.size(), with);
    // Continuing after the inserted text keeps a match inside the replacement from being replaced
    // again.
    pos += with.size();
  }
}
}  // namespace

bool APIError::temporary() const {
  if (Status >= 500) return true;
  for (auto r : kTemporaryReasons)
    if (Reason == r) return true;
  return false;
}

std::string stripTags(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '<') {
      const auto close = s.find('>', i + 1);
      if (close == std::string_view::npos) {
        // A "<" with no later ">" is not a tag, so "a < b" stays whole.
        out.append(s.substr(i));
        break;
      }
      // The loop's own ++i then steps past the ">".
      i = close;
      continue;
    }
    out += s[i];
  }
  return base::trimSpace(out);
}

APIError apiErrorFrom(std::string method, int status, std::string_view body) {
  APIError e;
  e.Method = std::move(method);
  e.Status = status;
  auto doc = base::parseJson(body);
  if (doc.ok() && doc->is_object()) {
    const auto it = doc->find("error");
    if (it != doc->end() && it->is_object()) {
      if (auto m = it->find("message"); m != it->end() && m->is_string())
        e.Message = base::escapeControl(stripTags(m->get<std::string>()));
      if (auto list = it->find("errors"); list != it->end() && list->is_array() && !list->empty()) {
        const auto& first = (*list)[0];
        if (first.is_object())
          if (auto r = first.find("reason"); r != first.end() && r->is_string()) e.Reason = r->get<std::string>();
      }
    }
  }
  // Also reached when the message held nothing but tags. A status without a known text still gives
  // a number, such as "status 799".
  if (e.Message.empty()) {
    e.Message = httpStatusText(status);
    if (e.Message.empty()) e.Message = "status " + std::to_string(status);
  }
  return e;
}

base::Error redact(base::Error err, const std::string& key) {
  if (key.empty()) return err;
  const std::string escaped = queryEscape(key);
  replaceAll(err.message, "key=" + escaped, "key=REDACTED");
  replaceAll(err.message, key, "REDACTED");
  // When escaping changes nothing, the pass above has already replaced this form.
  if (escaped != key) replaceAll(err.message, escaped, "REDACTED");
  return err;
}

}  // namespace chat
