#pragma once
// The service's addresses. They default to the real service; YOUTUBE_API_URL,
// YOUTUBE_AUTH_URL and YOUTUBE_TOKEN_URL point them at a local stand-in (read once, and logged
// without user information or query when set).
#include <string>

namespace chat {

inline constexpr const char* kDefaultAPIBaseURL = "https://www.googleapis.com/youtube/v3";
inline constexpr const char* kDefaultAuthURL = "https://accounts.google.com/o/oauth2/v2/auth";
inline constexpr const char* kDefaultTokenURL = "https://oauth2.googleapis.com/token";
// The permission to manage the user's YouTube account, which posting to a live chat needs.
inline constexpr const char* kYouTubeScope = "https://www.googleapis.com/auth/youtube.force-ssl";

const std::string& defaultAPIBaseURL();
const std::string& defaultAuthURL();
const std::string& defaultTokenURL();

// The URL without user information, query or fragment, for log lines (control characters
// escaped); a text that does not parse as a URL is not shown at all.
std::string urlForLog(const std::string& url);

}  // namespace chat
