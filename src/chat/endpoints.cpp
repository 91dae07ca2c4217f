#include "chat/endpoints.h"

#include <cstdlib>

#include "base/log.h"
#include "base/text_cut.h"
#include "chat/env.h"

namespace chat {

std::string processEnv(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  return v ? std::string(v) : std::string();
}

std::string trimSpace(std::string_view s) { return std::string(base::trimSpace(s)); }

std::string urlForLog(const std::string& url) {
  std::string u = url.substr(0, url.find_first_of("?#"));
  const auto scheme = u.find("://");
  const std::size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
  const auto pathStart = u.find('/', hostStart);
  const auto at = u.rfind('@', pathStart == std::string::npos ? std::string::npos : pathStart);
  if (at != std::string::npos && at >= hostStart) u.erase(hostStart, at + 1 - hostStart);
  return u;
}

namespace {

struct Endpoints {
  std::string api, auth, token;
};

std::string pick(const char* var, const char* fallback) {
  std::string v = trimSpace(processEnv(var));
  while (!v.empty() && v.back() == '/') v.pop_back();
  if (v.empty()) return fallback;
  base::logf("YouTube: %s is set; using %s", var, urlForLog(v));
  return v;
}

const Endpoints& endpoints() {
  static const Endpoints e{pick("YOUTUBE_API_URL", kDefaultAPIBaseURL), pick("YOUTUBE_AUTH_URL", kDefaultAuthURL),
                           pick("YOUTUBE_TOKEN_URL", kDefaultTokenURL)};
  return e;
}

}  // namespace

const std::string& defaultAPIBaseURL() { return endpoints().api; }
const std::string& defaultAuthURL() { return endpoints().auth; }
const std::string& defaultTokenURL() { return endpoints().token; }

}  // namespace chat
