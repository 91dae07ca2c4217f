#pragma once
// A small HTTPS client over libcurl: one request at a time per call, a time-out, no signals,
// no redirects, and cancellation through the scope that wakes the transfer at once.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/result.h"
#include "chat/scope.h"

namespace chat {

struct HttpResponse {
  int status = 0;
  std::string body;
};

struct HttpRequest {
  std::string method = "GET";  // GET or POST
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  std::string body;
  base::Duration timeout = std::chrono::seconds(15);
};

// Sends one request. A failure to get an answer is an error whose text names the method and
// the URL ("Get \"https://...\": ..."), so callers that put secrets in URLs must redact it;
// network failures and time-outs are temporary, cancellation is not.
base::Result<HttpResponse> httpSend(const HttpRequest& req, const Scope& scope);

// Query escaping in the standard form: unreserved characters kept, space as "+", others %XX.
std::string queryEscape(std::string_view s);
std::string queryUnescape(std::string_view s);
// "a=1&b=2", keys sorted, values escaped.
std::string encodeQuery(const std::map<std::string, std::string>& params);

// The standard text of an HTTP status code ("Forbidden"), or empty.
std::string httpStatusText(int status);

}  // namespace chat
