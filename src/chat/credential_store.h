#pragma once
// Where the chat sign-in (the refresh token) is kept: the user's credential store of the
// operating system (the Secret Service through libsecret on Linux). Never a plain file.
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "base/result.h"

namespace chat {

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // The stored token, or empty when there is none.
  virtual base::Result<std::string> load() = 0;
  // Stores the token, replacing any earlier one.
  virtual base::Status save(const std::string& token) = 0;
  virtual base::Status remove() = 0;
};

// The Secret Service entry of the program (attribute "service" = "youtube-chat-sign-in" in the
// schema "org.rozirozu.Rozirozu.SignIn").
class SecretServiceStore final : public CredentialStore {
 public:
  base::Result<std::string> load() override;
  base::Status save(const std::string& token) override;
  base::Status remove() override;
};

// Kept in memory only (tests, and runs where no store is wanted).
class MemoryCredentialStore final : public CredentialStore {
 public:
  base::Result<std::string> load() override;
  base::Status save(const std::string& token) override;
  base::Status remove() override;

 private:
  std::mutex mu_;
  std::string token_;
};

// The largest older token file read (a token is a few hundred bytes).
inline constexpr std::size_t kMaxSavedTokenBytes = 64 * 1024;

// The refresh token of the older on-disk form ("youtube-token.json": {"refresh_token": text}),
// or empty when the file is missing or does not parse. Only ever read; a file that is not a
// regular file or is larger than kMaxSavedTokenBytes is logged and read as empty.
std::string readSavedToken(const std::string& path);
// The token in the text of such a file, or empty.
std::string savedTokenFromText(std::string_view text);

// The sign-in for posting: the credential store's entry, else the older file's token; empty when
// neither holds one. A store that cannot be reached is logged and treated as empty.
std::string storedRefreshToken(CredentialStore& store, const std::string& legacyPath);

}  // namespace chat
