/*
 * Settles the three service addresses on first use and hands out references to them. The accessors
 * share one static, filled from the trimmed environment values or else the built-in defaults.
 */
#include "chat/endpoints.h"

#include "base/env.h"
#include "base/log.h"
#include "base/text.h"
#include "base/url.h"

namespace chat {

std::string urlForLog(const std::string& url) {
  const auto parts = base::parseUrl(url);
  if (!parts) return "(an address that does not parse)";
  std::string u = parts->scheme + "://" + parts->host;
  if (!parts->port.empty()) u += ":" + parts->port;
  if (parts->path != "/") u += parts->path;
  return base::escapeControl(u);
}

namespace {

struct Endpoints {
  std::string api, auth, token;
};

std::string pick(const char* var, const char* fallback) {
  std::string v = base::trimSpace(base::processEnv(var));
  while (!v.empty() && v.back() == '/') v.pop_back();
  // A value of only spaces and slashes is empty by now, so it counts as unset.
  if (v.empty()) return fallback;
  base::logf("YouTube: %s is set; using %s", var, urlForLog(v));
  return v;
}

const Endpoints& endpoints() {
  // Built once by the first caller while others wait; later changes to the environment go unseen.
  static const Endpoints e{pick("YOUTUBE_API_URL", kDefaultAPIBaseURL), pick("YOUTUBE_AUTH_URL", kDefaultAuthURL),
                           pick("YOUTUBE_TOKEN_URL", kDefaultTokenURL)};
  return e;
}

}  // namespace

const std::string& defaultAPIBaseURL() { return endpoints().api; }
const std::string& defaultAuthURL() { return endpoints().auth; }
const std::string& defaultTokenURL() { return endpoints().token; }

}  // namespace chat
