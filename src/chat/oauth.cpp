/*
 * Signs a user in through the browser and turns the result into a refresh token. Login makes the
 * one-time values, starts a loopback server, shows the address and sleeps until a handler delivers
 * an outcome or the scope ends. The code received is then traded through tokenRequest, whose
 * answer tokenReplyFrom reads. Handlers run on the server's threads and share with Login an
 * outcome guarded by a mutex. The listener must be bound before the address is built, because the
 * redirect carries its port, and the same redirect goes into the exchange.
 */
#include "chat/oauth.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "base/json.h"
#include "base/log.h"
#include "base/text.h"
#include "base/uuid.h"
#include "chat/api_error.h"
#include "chat/endpoints.h"
#include "chat/http.h"

namespace chat {

void OAuthConfig::defaults() {
  if (AuthURL.empty()) AuthURL = defaultAuthURL();
  if (TokenURL.empty()) TokenURL = defaultTokenURL();
}

base::Result<TokenReply> tokenRequest(const Scope& scope, const std::string& tokenURL,
                                      const std::vector<std::pair<std::string, std::string>>& form) {
  // When a field name occurs twice, the map keeps the first value.
  std::map<std::string, std::string> fields(form.begin(), form.end());
  HttpRequest req;
  req.method = "POST";
  req.url = tokenURL;
  req.headers = {"Content-Type: application/x-www-form-urlencoded", "Accept: application/json"};
  req.body = encodeQuery(fields);
  auto res = httpSend(req, scope);
  if (!res) return res.error();
  return tokenReplyFrom(res->status, res->body);
}

// A body that is not a JSON object leaves all fields empty. With status 200 that is still returned
// as a reply, so callers must check the fields they need, as Login does with the refresh token.
base::Result<TokenReply> tokenReplyFrom(int status, std::string_view body) {
  TokenReply reply;
  if (auto doc = base::parseJson(body); doc.ok() && doc->is_object()) {
    // A missing key or a value that is not a string leaves the field empty.
    auto str = [&](const char* key, std::string& out) {
      if (auto it = doc->find(key); it != doc->end() && it->is_string()) out = it->get<std::string>();
    };
    str("access_token", reply.AccessToken);
    str("refresh_token", reply.RefreshToken);
    str("error", reply.Error);
    str("error_description", reply.Description);
    if (auto it = doc->find("expires_in"); it != doc->end() && it->is_number()) {
      // Read as a number of any size and clamped, so that no lifetime overflows a sum of times.
      const long long maxSeconds = kMaxTokenLifetime.count();
      // Unsigned is tested first because such a value also counts as an integer, and one beyond
      // the signed range would turn negative if read as long long.
      if (it->is_number_unsigned()) {
        reply.ExpiresIn = static_cast<long long>(std::min<unsigned long long>(it->get<unsigned long long>(),
                                                                              static_cast<unsigned long long>(maxSeconds)));
      } else if (it->is_number_integer()) {
        reply.ExpiresIn = std::clamp<long long>(it->get<long long>(), 0, maxSeconds);
      } else {
        const double d = it->get<double>();
        // The bounds are compared before the cast, since casting a double that does not fit is
        // undefined. 3599.7 gives 3599, 1e300 gives 86400, and a negative number gives 0.
        reply.ExpiresIn = d >= static_cast<double>(maxSeconds) ? maxSeconds : d > 0 ? static_cast<long long>(d) : 0;
      }
    }
  }
  if (status == 200 && reply.Error.empty()) return reply;
  APIError e;
  e.Method = "token";
  e.Status = status;
  // Below 500 the reason is the service's own error word; from 500 on it is a fixed one, whatever
  // the body says.
  e.Reason = status < 500 ? reply.Error : "backendError";
  // Takes the first text that is not empty: description, error word, then the status's standard
  // words. A code without such words, say 418, ends up as "status 418".
  e.Message = base::escapeControl(!reply.Description.empty() ? reply.Description
                                  : !reply.Error.empty()     ? reply.Error
                                                             : httpStatusText(status));
  if (e.Message.empty()) e.Message = "status " + std::to_string(status);
  return e.toError();
}

std::string base64URL(std::string_view bytes) {
  // Standard base64 from OpenSSL, then the URL-safe alphabet and no padding.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  // Writes four characters for every three bytes begun, plus a zero byte, which is why the buffer
  // has one extra. The returned length leaves that zero out. A 32-byte digest gives 44 characters,
  // and 43 once the padding is gone.
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(std::max(n, 0)));
  while (!out.empty() && out.back() == '=') out.pop_back();
  for (char& c : out) {
    if (c == '+') c = '-';
    else if (c == '/') c = '_';
  }
  return out;
}

base::Result<std::string> randomString(std::size_t n) {
  std::string bytes(n, '\0');
  if (auto st = base::cryptoRandom(reinterpret_cast<unsigned char*>(bytes.data()), n); !st) return st.error();
  std::string s = base64URL(bytes);
  // n bytes encode to at least n characters, so this only cuts: 16 bytes give 22 characters, of
  // which 16 stay. Each carries 6 random bits, so that makes 96 bits.
  s.resize(n);
  return s;
}

std::string pkceChallenge(std::string_view verifier) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(verifier.data(), verifier.size(), digest, &len, EVP_sha256(), nullptr);
  return base64URL(std::string_view(reinterpret_cast<const char*>(digest), len));
}

namespace {

// Goes through all the bytes even after a difference, so that the time taken does not tell how
// much of a guessed state was right. Only a wrong length returns early.
bool sameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// A text that came from outside, for an error message: at most 200 bytes, control characters
// escaped.
std::string outsideText(const std::string& s) { return base::escapeControl(std::string_view(s).substr(0, 200)); }

// The loopback server and its task; stopped and joined whatever way Login ends. Its handlers
// use state of Login, so it is declared after that state (and so stopped before it goes).
struct LoopbackServer {
  httplib::Server server;
  std::thread task;
  ~LoopbackServer() {
    // Stopping makes listen_after_bind return, without which the join would wait forever. The task
    // is not joinable when Login returned before starting it.
    server.stop();
    if (task.joinable()) task.join();
  }
};

}  // namespace

base::Result<std::string> Login(const Scope& scope, const OpenBrowserFn& openBrowser, const ShowAddressFn& showAddress,
                                const std::string& clientID, const std::string& clientSecret, const std::string& authURL,
                                const std::string& tokenURL) {
  const std::string auth = authURL.empty() ? defaultAuthURL() : authURL;
  const std::string token = tokenURL.empty() ? defaultTokenURL() : tokenURL;

  // PKCE requires a verifier of 43 to 128 characters.
  auto verifier = randomString(48);
  if (!verifier) return verifier.error();
  auto state = randomString(16);
  if (!state) return state.error();
  const std::string challenge = pkceChallenge(*verifier);

  std::mutex mu;
  // The _any kind is needed because only it has waits that take a stop token.
  std::condition_variable_any cv;
  std::optional<base::Result<std::string>> outcome;
  auto deliver = [&](base::Result<std::string> r) {
    {
      std::lock_guard lock(mu);
      // The first outcome wins; a reloaded tab or a second reply changes nothing.
      if (outcome) return;
      outcome.emplace(std::move(r));
    }
    cv.notify_all();
  };
  const std::string expectedState = *state;
  auto handle = [&, expectedState](const httplib::Request& req, httplib::Response& res) {
    const std::string got = req.get_param_value("state");
    const std::string error = req.get_param_value("error");
    const std::string code = req.get_param_value("code");
    // A request without the right state, or with neither code nor error, is answered but not
    // delivered. A stray request, such as a browser asking for an icon, therefore cannot end the
    // sign-in.
    if (!sameText(got, expectedState) || (error.empty() && code.empty())) {
      res.status = 400;
      res.set_content("Unexpected sign-in reply.\n", "text/plain; charset=utf-8");
      return;
    }
    if (!error.empty()) {
      res.set_content("Sign-in was cancelled. You can close this tab.\n", "text/plain; charset=utf-8");
      deliver(base::makeError("sign-in failed: " + outsideText(error)));
      return;
    }
    res.set_content("Signed in. You can close this tab and go back to Rozirozu.\n", "text/plain; charset=utf-8");
    deliver(code);
  };
  LoopbackServer loop;
  const int port = loop.server.bind_to_any_port("127.0.0.1");
  if (port <= 0) return base::makeError("listen tcp 127.0.0.1:0: could not open the sign-in listener");
  const std::string redirect = "http://127.0.0.1:" + std::to_string(port) + "/";

  // Handlers are registered before the thread starts, as the server reads them without a lock once
  // it is serving.
  loop.server.Get(".*", handle);
  loop.server.Post(".*", handle);
  loop.task = std::thread([&] { loop.server.listen_after_bind(); });
  // Stopping a server that has not begun listening does nothing, so wait for it to begin.
  for (int i = 0; i < 500 && !loop.server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));

  // Offline access together with the consent prompt makes Google issue a refresh token even to a
  // user who has agreed before. The challenge is only the verifier's hash; the verifier itself is
  // first sent in the exchange.
  std::map<std::string, std::string> q = {{"access_type", "offline"},
                                          {"client_id", clientID},
                                          {"code_challenge", challenge},
                                          {"code_challenge_method", "S256"},
                                          {"prompt", "consent"},
                                          {"redirect_uri", redirect},
                                          {"response_type", "code"},
                                          {"scope", kYouTubeScope},
                                          {"state", *state}};
  const std::string address = auth + "?" + encodeQuery(q);
  // The address is always shown: an opener that starts may still fail to bring up a browser
  // (no desktop, a remote shell), and the user then opens it by hand.
  if (showAddress) showAddress(address);
  // A failure is ignored here because the address has already been shown, and the wait goes on.
  if (openBrowser) (void)openBrowser(address);

  base::Result<std::string> got = base::makeError("sign-in did not finish");
  {
    std::unique_lock lock(mu);
    auto ready = [&] { return outcome.has_value() || scope.expired(); };
    // The wait also ends when a stop is requested on the scope's token. Without a deadline, that
    // or an outcome is what ends it.
    if (scope.deadline()) cv.wait_until(lock, scope.token(), *scope.deadline(), ready);
    else cv.wait(lock, scope.token(), ready);
    // The outcome is looked at before the scope, so a reply that arrived just as time ran out is
    // still used.
    if (!outcome) return scope.error();
    // The optional stays engaged after the move, so a later deliver still finds it taken and
    // leaves it alone.
    got = std::move(*outcome);
  }
  if (!got) return got.error();

  // What the exchange sends that must never be logged, should the service echo it in its answer.
  const std::vector<std::string> secrets = {clientSecret, queryEscape(clientSecret), *got, queryEscape(*got),
                                            *verifier};
  // The redirect must equal the one in the sign-in address, and the verifier must hash to the
  // challenge sent there, or the service refuses the code.
  auto reply = tokenRequest(scope, token,
                            {{"client_id", clientID},
                             {"client_secret", clientSecret},
                             {"code", *got},
                             {"code_verifier", *verifier},
                             {"grant_type", "authorization_code"},
                             {"redirect_uri", redirect}});
  if (!reply) {
    base::Error e = reply.error();
    // Secrets are listed both raw and escaped, because an echoed form body would hold the escaped
    // spelling. Only the message is changed; the rest of the error is passed on.
    e.message = base::maskSecrets(std::move(e.message), secrets);
    return e;
  }
  if (reply->RefreshToken.empty())
    return base::makeError("Google didn't return a refresh token; remove Rozirozu from your Google account's third-party "
                           "access and sign in again");
  // The access token of this reply is dropped; only the refresh token leaves the function.
  return reply->RefreshToken;
}

}  // namespace chat
