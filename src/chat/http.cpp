/*
 * Performs single HTTP requests with libcurl and encodes and decodes query text. A call builds its
 * own easy and multi handle, then alternates between driving the transfer and a short wait, so
 * that the scope can end it midway. The callbacks reach the call's state through a Transfer on its
 * stack, which collects the body and notes an oversized one. After the loop the curl result, that
 * note and the scope together decide which error is given; an answer with any HTTP status counts
 * as success. Only the global curl set-up is shared between calls.
 */
#include "chat/http.h"

#include <cctype>
#include <curl/curl.h>
#include <sys/socket.h>
#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace chat {

namespace {

// Answers larger than this are refused rather than held in memory.
constexpr std::size_t kMaxBody = 8 * 1024 * 1024;

// curl's global set-up has to come before any handle is made. With call_once, threads that arrive
// together wait until the first has finished it.
void initCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  const Scope* scope;
  std::string body;
  bool tooLarge = false;
};

size_t onBody(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t len = size * n;
  // Tested before appending, so the body never grows past the limit. Taking fewer bytes than
  // offered makes curl stop with a write error, and the flag lets httpSend tell this case from
  // other failures.
  if (t->body.size() + len > kMaxBody) {
    t->tooLarge = true;
    return 0;
  }
  t->body.append(data, len);
  return len;
}

// Every socket of a transfer is opened close-on-exec, so that no child (the encoder, the
// browser opener) inherits a connection to the service.
curl_socket_t openSocket(void*, curlsocktype, curl_sockaddr* addr) {
  return ::socket(addr->family, addr->socktype | SOCK_CLOEXEC, addr->protocol);
}

// A non-zero return makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK, the same result
// the loop in httpSend sets when it notices the end of the scope itself.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return t->scope->done() ? 1 : 0;
}

// Gives the form used in error texts: "POST" becomes "Post".
std::string methodWord(const std::string& m) {
  std::string w = m;
  std::transform(w.begin(), w.end(), w.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (!w.empty()) w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
  return w;
}

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiDeleter {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

base::Result<HttpResponse> httpSend(const HttpRequest& req, const Scope& scope) {
  initCurl();
  const std::string prefix = fmt::format("{} \"{}\": ", methodWord(req.method), req.url);
  auto fail = [&](const std::string& why, bool temporary) { return base::makeError(prefix + why, temporary); };
  if (scope.done()) return fail(scope.error().message, scope.error().temporary);

  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!easy || !multi) return fail("could not set up the HTTP client", true);

  Transfer t{&scope, {}, false};
  char errbuf[CURL_ERROR_SIZE] = {0};
  std::unique_ptr<curl_slist, ListDeleter> headers;
  for (const auto& h : req.headers) {
    // Append returns the head of the list, or null with the old list untouched and still owned by
    // headers. On success ownership is released before the reset, because from the second header
    // on the head is the same pointer and reset would free the list just stored.
    curl_slist* l = curl_slist_append(headers.get(), h.c_str());
    if (!l) return fail("out of memory", true);
    (void)headers.release();
    headers.reset(l);
  }

  long timeoutMs = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(req.timeout).count());
  if (scope.deadline()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*scope.deadline() -
                                                                            std::chrono::steady_clock::now());
    // The nearer limit wins: 15000 ms with 4200 ms left on the scope gives 4200. A deadline
    // already passed gives zero or less, which is raised to 1 because curl reads 0 as no time-out.
    timeoutMs = std::max<long>(1, std::min<long>(timeoutMs, static_cast<long>(left.count())));
  }

  CURL* c = easy.get();
  curl_easy_setopt(c, CURLOPT_URL, req.url.c_str());
  // Without this curl may use signals for time-outs in name lookups, which does not work in a
  // program with several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, std::min<long>(timeoutMs, 10000L));
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Rozirozu");
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, openSocket);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  // Progress reports are off by default, and onProgress would then not be called.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  if (req.method == "POST") {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // The size must be set before COPYPOSTFIELDS, which copies that many bytes at once; otherwise
    // curl would measure the body up to its first zero byte.
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
    curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, req.body.c_str());
  } else if (req.method != "GET") {
    // Other methods send their word only; req.body is used for POST alone.
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, req.method.c_str());
  }

  curl_multi_add_handle(multi.get(), c);
  CURLcode result = CURLE_OK;
  bool finished = false;
  {
    // Cancelling the scope wakes the wait below at once.
    CURLM* m = multi.get();
    // curl_multi_wakeup may be called from another thread. If the stop was already requested, the
    // callback runs right here. Its destructor waits for a callback in progress, so leaving this
    // block ensures that the multi handle is no longer used by it.
    std::stop_callback wake(scope.token(), [m] { curl_multi_wakeup(m); });
    while (!finished) {
      int running = 0;
      if (curl_multi_perform(m, &running) != CURLM_OK) {
        result = CURLE_FAILED_INIT;
        break;
      }
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
        if (msg->msg == CURLMSG_DONE) {
          result = msg->data.result;
          finished = true;
        }
      }
      if (finished) break;
      // Looked at only after the finished messages, so a transfer that completed just as the scope
      // ended still gives its answer.
      if (scope.done()) {
        result = CURLE_ABORTED_BY_CALLBACK;
        break;
      }
      // Returns on socket activity, on a wake-up or after 200 ms at the latest, so the scope is
      // looked at again even when the connection is silent.
      curl_multi_poll(m, nullptr, 0, 200, nullptr);
    }
  }
  curl_multi_remove_handle(multi.get(), c);

  // The scope's own error comes first, as curl's text would only speak of a callback. The size
  // check must come before the general case, which would report the write error as temporary and
  // invite a retry.
  if (result == CURLE_ABORTED_BY_CALLBACK && scope.done()) return fail(scope.error().message, scope.error().temporary);
  if (t.tooLarge) return fail("answer too large", false);
  // The time-out given to curl was the smaller of two limits; the scope tells which one ran out.
  if (result == CURLE_OPERATION_TIMEDOUT) {
    if (scope.expired()) return fail(scope.error().message, true);
    return fail("context deadline exceeded (Client.Timeout exceeded while awaiting headers)", true);
  }
  if (result != CURLE_OK) {
    // The buffer holds the more exact text, but curl does not fill it for every failure.
    std::string why = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(result));
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) why.pop_back();
    // curl names how long a failed connection took ("... after 3 ms: ..."); without it the same
    // lasting fault reads the same every time, so it is logged once.
    if (auto at = why.find(" after "); at != std::string::npos) {
      // Seven is the length of " after ". The cut is made only when digits and " ms" follow: "port
      // 80 after 3 ms: refused" becomes "port 80: refused", while "after all" stays.
      std::size_t end = at + 7;
      while (end < why.size() && std::isdigit(static_cast<unsigned char>(why[end]))) ++end;
      if (end > at + 7 && why.compare(end, 3, " ms") == 0) why.erase(at, end + 3 - at);
    }
    return fail(why, true);
  }
  long code = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
  HttpResponse r;
  r.status = static_cast<int>(code);
  r.body = std::move(t.body);
  return r;
}

std::string queryEscape(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Room for the worst case, where each byte becomes three characters.
  out.reserve(s.size() * 3);
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      // The loop variable is unsigned, so both halves index within 0 to 15. Bytes are escaped one
      // by one: the two UTF-8 bytes C3 A9 give "%C3%A9".
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string queryUnescape(std::string_view s) {
  auto val = [](char h) -> int {
    if (h >= '0' && h <= '9') return h - '0';
    if (h >= 'a' && h <= 'f') return h - 'a' + 10;
    if (h >= 'A' && h <= 'F') return h - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') out += ' ';
    else if (s[i] == '%' && i + 2 < s.size() && val(s[i + 1]) >= 0 && val(s[i + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, the letter A. A percent sign without two hex digits after it
      // is kept as it stands, so "100%" comes back unchanged.
      out += static_cast<char>(val(s[i + 1]) * 16 + val(s[i + 2]));
      i += 2;
    } else out += s[i];
  }
  return out;
}

std::string encodeQuery(const std::map<std::string, std::string>& params) {
  std::string out;
  for (const auto& [k, v] : params) {
    // Empty only before the first pair, since each pair adds at least its "=".
    if (!out.empty()) out += '&';
    out += queryEscape(k);
    out += '=';
    out += queryEscape(v);
  }
  return out;
}

// Codes outside this list give an empty text, so a caller that needs words must supply its own, as
// tokenReplyFrom does.
std::string httpStatusText(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Request Entity Too Large";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return {};
  }
}

}  // namespace chat
