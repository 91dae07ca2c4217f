/*
 * Hands the text to libcurl's URL parser and copies the pieces into plain strings. The parser
 * handle lives only for the call, so the returned parts do not depend on it.
 */
#include "base/url.h"

#include <curl/curl.h>

#include <memory>

namespace base {

namespace {

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// One part as written, or empty when the URL has none.
std::string part(CURLU* u, CURLUPart which) {
  char* text = nullptr;
  // libcurl allocates the text it returns, so it is copied and then released with curl_free.
  if (curl_url_get(u, which, &text, 0) != CURLUE_OK || !text) return {};
  std::string s(text);
  curl_free(text);
  return s;
}

}  // namespace

std::optional<UrlParts> parseUrl(std::string_view url) {
  std::unique_ptr<CURLU, UrlDeleter> u(curl_url());
  if (!u) return std::nullopt;
  const std::string text(url);
  // c_str() ends at the first NUL, so libcurl would judge only the start of such text.
  if (text.find('\0') != std::string::npos) return std::nullopt;
  // The flags admit schemes libcurl cannot transfer and keep "/../" in paths.
  if (curl_url_set(u.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS) != CURLUE_OK)
    return std::nullopt;
  UrlParts p;
  p.scheme = part(u.get(), CURLUPART_SCHEME);
  p.host = part(u.get(), CURLUPART_HOST);
  if (p.scheme.empty() || p.host.empty()) return std::nullopt;
  p.user = part(u.get(), CURLUPART_USER);
  p.password = part(u.get(), CURLUPART_PASSWORD);
  p.port = part(u.get(), CURLUPART_PORT);
  p.path = part(u.get(), CURLUPART_PATH);
  p.query = part(u.get(), CURLUPART_QUERY);
  p.fragment = part(u.get(), CURLUPART_FRAGMENT);
  return p;
}

}  // namespace base
