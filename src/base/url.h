#pragma once
// Absolute URLs taken apart by libcurl's URL parser, for the places that look inside an address
// given from outside (a video address, a stream target, a service address to log).
#include <optional>
#include <string>
#include <string_view>

namespace base {

// The parts of an absolute URL as written (nothing decoded, dot segments kept); a part that is
// absent is empty.
struct UrlParts {
  std::string scheme;
  std::string user;
  std::string password;
  std::string host;
  std::string port;
  std::string path;  // "/" when the address has none
  std::string query;
  std::string fragment;
};

// Any scheme is accepted ("rtmp", "https", ...). None for text that is not an absolute URL with a
// host.
std::optional<UrlParts> parseUrl(std::string_view url);

}  // namespace base
