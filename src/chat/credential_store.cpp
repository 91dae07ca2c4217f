/*
 * Loads, saves and removes one sign-in token, either through libsecret or in a mutex-guarded
 * string, and reads the older JSON file as a fallback. The three libsecret calls use the same
 * schema and service attribute, which is how they reach the same entry. They are synchronous, so
 * the calling thread waits for the answer. An empty string stands for "no token" throughout, while
 * errors are reported separately.
 */
#include "chat/credential_store.h"

#include <libsecret/secret.h>

#include "base/file_read.h"
#include "base/json.h"
#include "base/log.h"

namespace chat {

namespace {

const SecretSchema* schema() {
  // Static, so the pointer handed to libsecret stays valid after the return.
  static const SecretSchema s = {"org.rozirozu.Rozirozu.SignIn",
                                 SECRET_SCHEMA_NONE,
                                 {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}
constexpr const char* kService = "youtube-chat-sign-in";
constexpr const char* kLabel = "Rozirozu: YouTube chat sign-in";

// Takes ownership of err and frees it, so the caller must not touch it afterwards. The message is
// copied out first.
base::Error fromGError(const char* what, GError* err) {
  std::string msg = std::string(what) + ": " + (err && err->message ? err->message : "unknown error");
  if (err) g_error_free(err);
  return base::makeError(msg);
}

}  // namespace

base::Result<std::string> SecretServiceStore::load() {
  GError* err = nullptr;
  gchar* pw = secret_password_lookup_sync(schema(), nullptr, &err, "service", kService, nullptr);
  // Checked before pw, because a null password comes back both on failure and when there is no
  // entry.
  if (err) return fromGError("reading the credential store", err);
  if (!pw) return std::string();
  // The text is copied before libsecret's own buffer is released with its matching free function.
  std::string token(pw);
  secret_password_free(pw);
  return token;
}

base::Status SecretServiceStore::save(const std::string& token) {
  GError* err = nullptr;
  // The attribute list must end with nullptr, and its name and value must match those in load()
  // and remove(), or they would miss the entry.
  const gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, kLabel, token.c_str(), nullptr,
                                                 &err, "service", kService, nullptr);
  if (err) return fromGError("saving to the credential store", err);
  if (!ok) return base::makeError("saving to the credential store failed");
  return {};
}

base::Status SecretServiceStore::remove() {
  GError* err = nullptr;
  // The return value only tells whether something was removed, so clearing an absent entry counts
  // as success.
  secret_password_clear_sync(schema(), nullptr, &err, "service", kService, nullptr);
  if (err) return fromGError("clearing the credential store", err);
  return {};
}

base::Result<std::string> MemoryCredentialStore::load() {
  // The returned copy is made while the lock is held, so a save() on another thread cannot change
  // the text halfway.
  std::lock_guard lock(mu_);
  return token_;
}

base::Status MemoryCredentialStore::save(const std::string& token) {
  std::lock_guard lock(mu_);
  token_ = token;
  return {};
}

base::Status MemoryCredentialStore::remove() {
  std::lock_guard lock(mu_);
  token_.clear();
  return {};
}

std::string savedTokenFromText(std::string_view text) {
  auto doc = base::parseJson(text);
  if (!doc || !doc->is_object()) return {};
  auto it = doc->find("refresh_token");
  // A value of another type, such as a number, is treated like a missing one, since
  // get<std::string>() would throw on it.
  if (it == doc->end() || !it->is_string()) return {};
  return it->get<std::string>();
}

std::string readSavedToken(const std::string& path) {
  // A FIFO, a device or a folder in its place is refused without waiting (a FIFO would hold
  // the start for good), as is a file far larger than a token.
  auto text = base::readDataFile(path, kMaxSavedTokenBytes);
  if (!text) {
    base::logf("Chat posting: %s", text.error().message);
    return {};
  }
  // A read without an error may still hold no text; this case gives an empty token without a log
  // line.
  if (!*text) return {};
  return savedTokenFromText(**text);
}

std::string storedRefreshToken(CredentialStore& store, const std::string& legacyPath) {
  auto stored = store.load();
  // A failed load is logged and then goes on to the older file, just as an empty store does. The
  // token found there is returned but not saved to the store here.
  if (!stored) base::logf("Chat posting: %s", stored.error().message);
  else if (!stored->empty()) return *stored;
  if (legacyPath.empty()) return {};
  return readSavedToken(legacyPath);
}

}  // namespace chat
