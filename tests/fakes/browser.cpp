/*
 * Makes plain loopback requests and picks query strings apart for the sign-in tests. The redirect
 * is not followed by the HTTP client: visitSignIn reads it from the first answer and fetches it
 * with a second httpGet. Both urlUnescape and queryParam work on text alone.
 */
#include "fakes/browser.h"

#include <httplib.h>

namespace fakes {

namespace {
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// A percent sign without two hex digits after it is kept as it stands: "a%2Fb" gives "a/b", while
// "50%" stays "50%".
std::string urlUnescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') out += ' ';
    else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
      i += 2;
    } else out += s[i];
  }
  return out;
}

HttpAnswer httpGet(const std::string& url) {
  const std::string prefix = "http://127.0.0.1:";
  HttpAnswer a;
  if (url.rfind(prefix, 0) != 0) return a;
  const std::size_t slash = url.find('/', prefix.size());
  // Without a slash the count is still huge, and substr stops at the end of the string, so the
  // port is read either way.
  const int port = std::stoi(url.substr(prefix.size(), slash - prefix.size()));
  const std::string target = slash == std::string::npos ? "/" : url.substr(slash);
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(5);
  client.set_read_timeout(10);
  client.set_follow_location(false);
  auto res = client.Get(target.c_str());
  if (!res) return a;
  a.status = res->status;
  a.body = res->body;
  a.location = res->get_header_value("Location");
  return a;
}

std::string queryParam(const std::string& url, const std::string& name) {
  const auto q = url.find('?');
  if (q == std::string::npos) return {};
  const std::string query = url.substr(q + 1);
  std::size_t start = 0;
  while (start < query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(start, end - start);
    const auto eq = pair.find('=');
    // With no "=", eq is npos, so the whole pair is the name and its value is empty.
    if (urlUnescape(pair.substr(0, eq)) == name) return eq == std::string::npos ? "" : urlUnescape(pair.substr(eq + 1));
    start = end + 1;
  }
  return {};
}

HttpAnswer visitSignIn(const std::string& authAddress) {
  HttpAnswer consent = httpGet(authAddress);
  // A refusal such as a 400 is handed back as it is, so the test sees its status.
  if (consent.status != 302 || consent.location.empty()) return consent;
  return httpGet(consent.location);
}

}  // namespace fakes
