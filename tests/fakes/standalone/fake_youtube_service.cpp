// The video service stand-in (fakes::FakeYouTube) as a program of its own, for running the real
// game against it for hours (scripts/soak). It serves one live video and its chat on 127.0.0.1,
// feeds the chat about one viewer message a second (commands of every kind, unknown and
// malformed ones, Unicode, control characters, overlong texts, now and then a flood of a
// hundred), lets access tokens expire after their lifetime, refuses one token refresh when told,
// and writes what it saw to files a script can read.
//
//   fake_youtube_service --port-file F --events F --status F [options]
//     --video ID            the live video (default soakVideo01)
//     --chat ID             its live chat (default soak-live-chat)
//     --token-lifetime S    "expires_in" of every access token (default 1800)
//     --refuse-refresh-at S refuse the first token refresh after S seconds, once (default never)
//     --flood-every S       a flood of 100 messages every S seconds (default 300, 0 never)
//     --message-ms MS       the gap between two viewer messages (default 1000)
//     --seed N              the messages' random choices (default 1)
//     --max-seconds S       end after S seconds whatever happens (default 86400)
//
// The secrets come from the environment only and are never printed: SOAK_API_KEY,
// SOAK_CLIENT_ID, SOAK_CLIENT_SECRET, SOAK_REFRESH_TOKEN. Anything written that holds a text the
// game sent (a protocol violation) has each of them replaced by "****".
//
// Events (one line each, appended): "<unix seconds> post <posting day> <n of that day> <bytes>",
// "<unix seconds> grant <grant type>", "<unix seconds> refuse-next-refresh",
// "<unix seconds> flood 100", "<unix seconds> violation <text>". The status file is rewritten
// every few seconds with "name=value" lines. Ends on SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fake_youtube.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

std::string env(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

struct Options {
  std::string portFile, eventsFile, statusFile;
  std::string video = "soakVideo01", chat = "soak-live-chat";
  long tokenLifetime = 1800, refuseRefreshAt = -1, floodEvery = 300, messageMs = 1000, maxSeconds = 86400;
  unsigned seed = 1;
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return false;
    const std::string v = argv[++i];
    try {
      if (a == "--port-file") o.portFile = v;
      else if (a == "--events") o.eventsFile = v;
      else if (a == "--status") o.statusFile = v;
      else if (a == "--video") o.video = v;
      else if (a == "--chat") o.chat = v;
      else if (a == "--token-lifetime") o.tokenLifetime = std::stol(v);
      else if (a == "--refuse-refresh-at") o.refuseRefreshAt = std::stol(v);
      else if (a == "--flood-every") o.floodEvery = std::stol(v);
      else if (a == "--message-ms") o.messageMs = std::stol(v);
      else if (a == "--seed") o.seed = static_cast<unsigned>(std::stoul(v));
      else if (a == "--max-seconds") o.maxSeconds = std::stol(v);
      else return false;
    } catch (const std::exception&) {
      return false;
    }
  }
  return !o.portFile.empty() && !o.eventsFile.empty() && !o.statusFile.empty() && o.tokenLifetime > 0 &&
         o.messageMs > 0 && o.maxSeconds > 0;
}

// The posting day of a moment, as the game counts it: the UTC date 8 hours earlier.
std::string postingDay(std::time_t t) {
  t -= 8 * 3600;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

// The viewers: plain, Unicode, "@" names, empty, overlong, with control characters; two share a
// display name under different channels.
std::vector<std::pair<std::string, std::string>> viewers() {
  std::vector<std::pair<std::string, std::string>> v;
  for (int i = 0; i < 24; ++i) v.emplace_back("UCsoakViewer" + std::to_string(i), "viewer" + std::to_string(i));
  v.emplace_back("UCsoakU1", "J\u00fcrgen M\u00fcller");
  v.emplace_back("UCsoakU2", "\u540d\u524d\u306e\u4eba");
  v.emplace_back("UCsoakU3", "@already_at");
  v.emplace_back("UCsoakU4", "");
  v.emplace_back("UCsoakU5", std::string(300, 'W'));
  v.emplace_back("UCsoakU6", "bell\x07tab\tline\nend");
  v.emplace_back("UCsoakU7", "\u202eevil\u200b");
  v.emplace_back("UCsoakU8", "viewer3");
  return v;
}

// What viewers type: every command (valid, in other cases, with and without a cell), unknown
// words, malformed arguments, Unicode, control characters and overlong texts.
std::vector<std::string> texts() {
  std::vector<std::string> t = {
      "!food", "!food C4", "!FOOD c4", "!food H6", "!swimlet", "!swimlet B2", "!Swimlet a1", "!predator",
      "!name Bubbles", "!name Sir Wiggles", "!family Reds", "!family The Deep Ones", "!swarm", "!mud", "!mud H6",
      "!mud e3",
      // unknown or malformed
      "!dance", "!", "!!", "!!food", "hello everyone", "nice stream", "!food Z9", "!food C44", "!food I1",
      "!mud A7", "!name", "!family", "!family    ", "!swimlet 4C", "food C4", "! food",
      // Unicode and control characters
      "!name \u00dcn\u00efc\u00f8d\u00e9", "!name \U0001F41F\U0001F41F", "!family \u540d\u524d", "!food \U0001F355",
      "!name a\x01" "b\x7f" "c", "!food\tC4", "!name line\nbreak", "!name \u202eevil\u200b", "!swarm\u00a0now",
      "\x1b[31m!food", "!name \u00a0\u3000 ",
  };
  t.push_back("!name " + std::string(5000, 'x'));
  t.push_back("!family " + std::string(400, 'F'));
  t.push_back(std::string(10000, '!'));
  std::string long8;
  for (int i = 0; i < 800; ++i) long8 += "\u00e9\U0001F600";
  t.push_back("!food " + long8);
  return t;
}

std::string masked(std::string s, const std::vector<std::string>& secrets) {
  for (const auto& secret : secrets) {
    if (secret.empty()) continue;
    for (std::size_t at = s.find(secret); at != std::string::npos; at = s.find(secret, at + 4))
      s.replace(at, secret.size(), "****");
  }
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr, "usage: fake_youtube_service --port-file F --events F --status F [options] (see the source)\n");
    return 2;
  }
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  std::signal(SIGPIPE, SIG_IGN);

  const std::string apiKey = env("SOAK_API_KEY", "soak-api-key"), clientId = env("SOAK_CLIENT_ID", "soak-client"),
                    clientSecret = env("SOAK_CLIENT_SECRET", "soak-client-secret"),
                    refresh = env("SOAK_REFRESH_TOKEN", "soak-refresh-token");
  const std::vector<std::string> secrets = {apiKey, clientSecret, refresh};

  fakes::FakeYouTube yt;
  yt.setApiKey(apiKey);
  yt.setClient(clientId, clientSecret);
  yt.addRefreshToken(refresh);
  yt.addVideo(o.video, true, o.chat);
  yt.setAccessTokenLifetime(static_cast<int>(o.tokenLifetime));
  yt.setEnforceExpiry(true);

  std::ofstream events(o.eventsFile, std::ios::app);
  const auto event = [&](const std::string& what) {
    events << std::time(nullptr) << ' ' << what << '\n';
    events.flush();
  };
  {
    std::ofstream port(o.portFile + ".tmp");
    port << yt.port() << '\n';
  }
  std::rename((o.portFile + ".tmp").c_str(), o.portFile.c_str());
  event("start port " + std::to_string(yt.port()));

  const auto who = viewers();
  const auto says = texts();
  std::mt19937 rng(o.seed);
  const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };

  const Clock::time_point start = Clock::now();
  Clock::time_point nextMessage = start, nextFlood = start + std::chrono::seconds(o.floodEvery > 0 ? o.floodEvery : 1),
                    nextStatus = start;
  std::size_t postsSeen = 0, grantsSeen = 0, violationsSeen = 0;
  std::map<std::string, int> perDay;
  int maxPerDay = 0, messages = 0, floods = 0, refusals = 0;
  bool refuseArmed = false, refuseDone = false;
  std::size_t grantsAtRefusal = 0;

  const auto writeStatus = [&](Clock::time_point now, std::size_t posts, std::size_t grants, std::size_t violations) {
    std::ofstream st(o.statusFile + ".tmp");
    st << "seconds=" << std::chrono::duration_cast<std::chrono::seconds>(now - start).count() << '\n'
       << "messages=" << messages << '\n'
       << "floods=" << floods << '\n'
       << "polls=" << yt.pollCount() << '\n'
       << "lookups=" << yt.lookupCount() << '\n'
       << "posts=" << posts << '\n'
       << "max_posts_per_day=" << maxPerDay << '\n'
       << "token_grants=" << grants << '\n'
       << "refused_refreshes=" << refusals << '\n'
       << "expired_token_refusals=" << yt.expiredRefusals() << '\n'
       << "violations=" << violations << '\n';
    st.close();
    std::rename((o.statusFile + ".tmp").c_str(), o.statusFile.c_str());
  };

  while (!stopRequested && Clock::now() - start < std::chrono::seconds(o.maxSeconds)) {
    const Clock::time_point now = Clock::now();
    if (now >= nextMessage) {
      const auto& [channel, name] = who[pick(who.size())];
      yt.addMessages(o.chat, {{"textMessageEvent", channel, name, says[pick(says.size())]}});
      // Now and then something that is not a text message at all.
      if (pick(20) == 0) yt.addMessages(o.chat, {{"superChatEvent", channel, name, "!food C4 with money"}});
      ++messages;
      nextMessage += std::chrono::milliseconds(o.messageMs);
      if (nextMessage < now) nextMessage = now;
    }
    if (o.floodEvery > 0 && now >= nextFlood) {
      std::vector<fakes::ChatItem> flood;
      for (int i = 0; i < 100; ++i) {
        const auto& [channel, name] = who[pick(who.size())];
        flood.push_back({"textMessageEvent", channel + "f" + std::to_string(i), name, says[pick(says.size())]});
      }
      yt.addMessages(o.chat, flood);
      messages += 100;
      ++floods;
      event("flood 100");
      nextFlood += std::chrono::seconds(o.floodEvery);
    }
    if (!refuseDone && !refuseArmed && o.refuseRefreshAt >= 0 && now - start >= std::chrono::seconds(o.refuseRefreshAt)) {
      yt.failNextTokenRequests({{400, "invalid_grant", "Token has been expired or revoked."}});
      refuseArmed = true;
      grantsAtRefusal = yt.tokenGrants().size();
      event("refuse-next-refresh");
    }

    const auto posts = yt.posts();
    for (; postsSeen < posts.size(); ++postsSeen) {
      const std::time_t t = std::time(nullptr);
      const std::string day = postingDay(t);
      const int n = ++perDay[day];
      maxPerDay = std::max(maxPerDay, n);
      event("post " + day + " " + std::to_string(n) + " " + std::to_string(posts[postsSeen].text.size()));
    }
    const auto grants = yt.tokenGrants();
    for (; grantsSeen < grants.size(); ++grantsSeen) {
      event("grant " + masked(grants[grantsSeen], secrets));
      if (refuseArmed && !refuseDone && grantsSeen >= grantsAtRefusal) {
        refuseDone = true;
        ++refusals;
        event("refused-refresh");
      }
    }
    const auto violations = yt.violations();
    for (; violationsSeen < violations.size(); ++violationsSeen)
      event("violation " + masked(violations[violationsSeen], secrets));

    if (now >= nextStatus) {
      writeStatus(now, posts.size(), grants.size(), violations.size());
      nextStatus = now + 2s;
    }
    std::this_thread::sleep_for(100ms);
  }
  writeStatus(Clock::now(), yt.posts().size(), yt.tokenGrants().size(), yt.violations().size());
  event("stop");
  return 0;
}
