#pragma once
// Plays the user's browser in sign-in tests: plain GETs on 127.0.0.1 without following
// redirects.
#include <string>

namespace fakes {

struct HttpAnswer {
  int status = 0;  // 0 when no answer came
  std::string body;
  std::string location;
};

// GET of an "http://127.0.0.1:PORT/path?query" address.
HttpAnswer httpGet(const std::string& url);

// Undoes URL query escaping ("+" and %XX).
std::string urlUnescape(const std::string& s);

// The value of one query parameter of an address (unescaped), or empty.
std::string queryParam(const std::string& url, const std::string& name);

// Opens the authorisation address (the stand-in consents at once and redirects) and follows
// the redirect to the program's loopback listener; gives the listener's answer.
HttpAnswer visitSignIn(const std::string& authAddress);

}  // namespace fakes
