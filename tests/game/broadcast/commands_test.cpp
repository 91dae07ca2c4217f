/*
 * Drives viewer commands at three levels: the command runner with its announcements, the text
 * helpers that split a line and clean a viewer's name, and the game's chat queue as ticks drain
 * it. The return value and the announcement are separate results: a well-formed command that the
 * pond refuses still counts as run, while a malformed or unknown one returns false and announces
 * nothing. The queue tests read outcomes from the captured log, so its exact wording matters here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../shell/game_fixture.h"
#include "fakes/log_capture.h"
#include "game/algae/algae.h"
#include "game/broadcast/commands.h"
#include "game/swarm/swarm.h"

namespace {

// run() hands the word and argument straight to game::runCommand, bypassing the chat queue, and
// the announcements collect in highlights.
class Commands : public GameTest {
 protected:
  std::vector<std::string> highlights;
  game::CommandTarget target() {
    // The target works on the game's own world, so the tests can inspect g afterwards. The hook
    // captures this, so a target must not outlive the fixture.
    game::CommandTarget t{g->world, g->narration, g->worldViewWidth(), {}, base::sharedRng()};
    t.hooks.addHighlight = [this](int kind, const std::string& text) {
      EXPECT_EQ(kind, 3);
      highlights.push_back(text);
    };
    return t;
  }
  bool run(const std::string& word, const std::string& arg, const std::string& who = "@v") {
    auto t = target();
    return game::runCommand(t, who, word, arg);
  }
};

TEST_F(Commands, EachCommandAnnouncesWhatItDidOrWhyThePondRefused) {
  struct Case {
    const char* what;
    std::function<void(game::Game&)> setup;
    std::string word, arg;
    bool ran;
    std::string highlight;  // empty: none
  };
  // The last field is false for ordinary patches; shore patches, marked true, would not count
  // towards the limit.
  auto fortyPatches = [](game::Game& g) {
    for (int i = 0; i < game::kMaxFoodPatches; ++i) g.world.pond.foodSprouts.push_back({10, 10, 0, 0, false});
  };
  // A failed ASSERT leaves the lambda, so the loop cannot spin forever when a predator can't be
  // added.
  auto eightPredators = [](game::Game& g) {
    while (g.world.predators.size() < game::kMaxPredators) ASSERT_TRUE(g.world.predators.addPredator(g.world.pond));
  };
  auto everyFamilyNamed = [](game::Game& g) {
    for (auto& s : g.world.pond.rozirozu)
      if (s) s->familyByViewer = true;
  };
  auto noSwarmers = [](game::Game&) {};
  // The mask needs one entry per world pixel: one left at another size is ignored, and the pond
  // would count as all water.
  auto allLand = [](game::Game& g) {
    game::Pond& p = g.world.pond;
    p.landMask.assign(static_cast<std::size_t>(p.worldWidth) * static_cast<std::size_t>(p.worldHeight), 1);
  };
  // Cells run from A1 to H6. A false ran goes with an empty highlight; a true one goes with either
  // a success line or the reason the pond refused.
  const Case cases[] = {
      {"a cell", nullptr, "food", "C4", true, "@v dropped food at C4"},
      {"a cell in lower case is announced in capitals", nullptr, "food", "c4", true, "@v dropped food at C4"},
      {"no cell: a random spot", nullptr, "food", "", true, "@v dropped food"},
      {"column past H", nullptr, "food", "I1", false, ""},
      {"row past 6", nullptr, "food", "A7", false, ""},
      {"three characters", nullptr, "food", "C44", false, ""},
      // The pond refused: said so, not "dropped food", and counted as run.
      // Food dropped on land starts a patch whose rings reach the water around.
      {"on land", allLand, "food", "C4", true, "@v dropped food at C4"},
      {"forty patches growing", fortyPatches, "food", "C4", true, "@v: too many food patches growing (40)"},
      {"mud", nullptr, "mud", "B2", true, "@v dropped a mud island at B2"},
      {"mud on a bad cell", nullptr, "mud", "Z9", false, ""},
      {"eight predators", eightPredators, "predator", "", true, "@v: predators are at the max (8)"},
      {"a name of emoji only", nullptr, "name", "\xF0\x9F\x90\x9F", false, ""},
      {"no family left", everyFamilyNamed, "family", "Reeds", true, "@v: every family already has a viewer's name"},
      {"an empty family name", nullptr, "family", "  ", false, ""},
      {"not a command", nullptr, "dance", "", false, ""},
      {"keepalive is the console's alone", nullptr, "keepalive", "10", false, ""},
  };
  for (const auto& c : cases) {
    // The setups leave the pond full or all land, so the fixture is set up again for each case.
    // The highlights belong to this class, out of reach of the inherited SetUp, and are cleared
    // separately.
    SetUp();
    highlights.clear();
    if (c.setup) c.setup(*g);
    EXPECT_EQ(run(c.word, c.arg), c.ran) << c.what;
    if (c.highlight.empty()) EXPECT_TRUE(highlights.empty()) << c.what;
    else EXPECT_EQ(highlights, std::vector<std::string>{c.highlight}) << c.what;
  }
  (void)noSwarmers;
}

TEST_F(Commands, NamesAreCleanedAndBlockedNamesAreRefusedButCount) {
  fakes::LogCapture log;
  // The ends are trimmed, and the inner run of spaces and line break becomes a single space.
  ASSERT_TRUE(run("name", "  Pip \n  Squeak  "));
  ASSERT_EQ(highlights.size(), 1u);
  EXPECT_EQ(highlights[0], "@v named a swimlet Pip Squeak");
  int named = 0;
  for (auto& s : g->world.pond.rozirozu) named += (s && s->name == "Pip Squeak") ? 1 : 0;
  EXPECT_EQ(named, 1);

  highlights.clear();
  // A blocked name returns true but announces nothing. The refusal goes to the log or, for a
  // command given through the game as @you, to the status message.
  EXPECT_TRUE(run("family", "shitheads"));
  EXPECT_TRUE(highlights.empty());
  EXPECT_EQ(log.count("Chat: @v's name wasn't allowed"), 1);
  EXPECT_TRUE(g->runCommand("@you", "name", "fuck"));
  EXPECT_EQ(g->statusMsg, "That name isn't allowed");
}

TEST_F(Commands, TheBiggestUnnamedFamilyTakesTheName) {
  game::Pond& pond = g->world.pond;
  // Emptying the slots keeps the starting swimlets out of the family counts.
  for (auto& s : pond.rozirozu) s.reset();
  struct Member {
    int lineage, generation;
    bool byViewer;
  };
  // Lineages 5 and 3 have two members each; 5 reaches a higher generation. 9 has three, but
  // a viewer named it already.
  const Member members[] = {{3, 1, false}, {3, 2, false}, {5, 1, false}, {5, 4, false},
                            {9, 1, true},  {9, 1, true},  {9, 1, true},  {0, 9, false}};
  int slot = 0;
  for (const auto& m : members) {
    auto s = std::make_shared<game::Swimlet>();
    s->lineage = m.lineage;
    s->generation = m.generation;
    s->familyByViewer = m.byViewer;
    pond.rozirozu[static_cast<std::size_t>(slot++)] = s;
  }
  // The slots were written directly, so the count has to be set by hand.
  pond.numRozirozu = slot;
  EXPECT_EQ(game::topUnnamedFamily(pond), 5);
  pond.rozirozu[3]->generation = 2;  // equal generations: the smaller lineage
  // Lineages 3 and 5 now tie on two members and a top generation of 2.
  EXPECT_EQ(game::topUnnamedFamily(pond), 3);
  ASSERT_TRUE(run("family", "Reeds"));
  EXPECT_EQ(highlights.back(), "@v named the Lineage 3 family 'Reeds'");
  // Slots 0 and 1 are the two members of lineage 3: the naming reaches the whole family, which
  // then drops out of the choice and leaves 5 next.
  EXPECT_EQ(pond.rozirozu[0]->familyName, "Reeds");
  EXPECT_TRUE(pond.rozirozu[1]->familyByViewer);
  EXPECT_EQ(game::topUnnamedFamily(pond), 5);
}

TEST(CommandText, SplitAndDisplayNames) {
  // nullopt means the text is no command at all, while a lone "!" is one with an empty word. The
  // word is lowered; the argument keeps its case, with each run of white space reduced to one
  // space. Some literals are cut before C4 or b2 because a hex escape would otherwise swallow the
  // hex digits that follow it.
  const std::pair<std::string, std::optional<game::CommandLine>> splits[] = {
      {"!food C4", game::CommandLine{"food", "C4"}},
      {"  !FOOD   c4  ", game::CommandLine{"food", "c4"}},
      {"!name  Pip\tSqueak ", game::CommandLine{"name", "Pip Squeak"}},
      {"!", game::CommandLine{"", ""}},
      {"food C4", std::nullopt},
      {"hello !food", std::nullopt},
      {"", std::nullopt},
      // Any white space splits, as phone and Japanese keyboards type it.
      {"!food\xe3\x80\x80" "C4", game::CommandLine{"food", "C4"}},                            // U+3000
      {"\xc2\xa0!name\xe2\x80\x83Pip\xe2\x80\xafSqueak\xe3\x80\x80", game::CommandLine{"name", "Pip Squeak"}},
      {"!mud\xe2\x80\xa8" "b2", game::CommandLine{"mud", "b2"}},                              // U+2028
      {"!food\xe2\x80\x8b" "C4", game::CommandLine{"food\xe2\x80\x8b" "c4", ""}},              // U+200B is no space
  };
  for (const auto& [text, want] : splits) EXPECT_EQ(game::splitCommand(text), want) << text;

  // A leading @ is added unless already there, and the name after it is capped at 24 characters. A
  // name that is blocked, or has nothing left after cleaning, falls back to "A viewer".
  const std::pair<std::string, std::string> names[] = {
      {"Mia", "@Mia"},
      {"@Mia", "@Mia"},
      {"  Mia\nForged  ", "@Mia Forged"},
      {"\xE5\xB1\xB1\xE7\x94\xB0", "A viewer"},  // nothing ASCII
      {"", "A viewer"},
      {"shit lord", "A viewer"},
      {std::string(40, 'x'), "@" + std::string(24, 'x')},
  };
  for (const auto& [raw, want] : names) EXPECT_EQ(game::viewerDisplayName(raw), want) << raw;
}

TEST_F(GameTest, ChatCommandsCoolDownPerViewerAndCommand) {
  const auto t0 = clock.now();
  struct Step {
    const char* what;
    std::string channel, text;
    base::Duration at;
    bool ran;
  };
  // The steps share one game, so their order matters. Cooldowns go by channel and command word,
  // not by display name. The blocked try at 5s does not restart the ten seconds: if it did, UC1
  // would wait until 15s, yet its food runs at 10s.
  const Step steps[] = {
      {"first food", "UC1", "!food C4", 0s, true},
      {"same viewer, same command, any case", "UC1", "!FOOD c4", 5s, false},
      {"another command is not blocked", "UC1", "!mud B2", 5s, true},
      {"another viewer with the same name", "UC2", "!food C4", 6s, true},
      {"a bad cell starts no cooldown", "UC3", "!food I9", 6s, false},
      {"so the next good one runs", "UC3", "!food A1", 7s, true},
      {"after ten seconds", "UC1", "!food", 10s, true},
      {"the console's own command never runs from the chat", "UC4", "!keepalive 10", 11s, false},
  };
  for (const auto& s : steps)
    EXPECT_EQ(g->runChatCommand(s.channel, "Mia", s.text, t0 + s.at), s.ran) << s.what;
  EXPECT_FALSE(g->alarms.keepAlive().on());
}

// A flood of commands is spread over ticks, ten a tick and the oldest first, so that no tick
// runs a hundred of them at once; none is lost.
TEST_F(GameTest, AFloodOfChatCommandsIsSpreadOverTicks) {
  fakes::LogCapture log;
  // Each message has its own channel, so no cooldown can stop any of the 25.
  for (int i = 0; i < 25; ++i)
    ASSERT_TRUE(g->chat.messages().offer(chat::Message{"UC" + std::to_string(i), "V" + std::to_string(i), "!food"}));
  // Ten leave the queue per tick: 25 - 10 = 15, then 5, then the last 5 together.
  const std::size_t left[] = {15, 5, 0};
  for (std::size_t n : left) {
    tick();
    EXPECT_EQ(g->chat.messages().size(), n);
  }
  EXPECT_EQ(log.count("(ran)"), 25);
  EXPECT_TRUE(log.contains("Chat: V0: \"!food\" (ran)"));
}

TEST_F(GameTest, ChatLinesAreLoggedOnOneLineAndDroppedWhilePaused) {
  fakes::LogCapture log;
  auto say = [&](const std::string& id, const std::string& name, const std::string& text) {
    ASSERT_TRUE(g->chat.messages().offer(chat::Message{id, name, text}));
  };
  // The name carries a line break and text shaped like a log entry, which would pass for a
  // separate line if written raw.
  say("UC1", "Mia\n2026/01/01 10:00:00 Chat: forged", "!food C4");
  say("UC1", "Mia", "hello there");
  say("UC2", "Bo", "!dance");
  tick();
  const auto lines = log.lines();
  std::vector<std::string> chatLines;
  for (const auto& l : lines)
    if (l.find("Chat: ") != std::string::npos) chatLines.push_back(l);
  // Three messages give two lines: plain talk without a "!" is not logged.
  ASSERT_EQ(chatLines.size(), 2u);
  EXPECT_NE(chatLines[0].find("Chat: Mia\\n2026/01/01 10:00:00 Chat: forged: \"!food C4\" (ran)"), std::string::npos)
      << chatLines[0];
  EXPECT_EQ(log.count("forged"), 1) << "the line break stays escaped inside the one line";
  EXPECT_NE(chatLines[1].find("Chat: Bo: \"!dance\" (ignored: unknown, invalid or cooling down)"), std::string::npos);

  // A full-width space splits the command; a direction override or isolate in a name is
  // escaped, so that it cannot reorder the log line on screen.
  say("UC5", "Bob\xe2\x80\xae\xe2\x81\xa6" "evil", "!food\xe3\x80\x80" "C4");
  // These marks are not white space, so they stay inside the word, which then matches no command.
  say("UC6", "Al", "!swarm\xe2\x81\xa7\xe2\x80\x8f" "x");
  tick();
  // Only the direction marks are escaped; the full-width space is logged as typed.
  EXPECT_EQ(log.count("Chat: Bob\\u202e\\u2066evil: \"!food\xe3\x80\x80" "C4\" (ran)"), 1) << log.all();
  EXPECT_EQ(log.count("Chat: Al: \"!swarm\\u2067\\u200fx\" (ignored: unknown, invalid or cooling down)"), 1) << log.all();
  EXPECT_FALSE(log.contains("\xe2\x80\xae"));

  g->setPaused(true);
  say("UC3", "Cy", "!food B2");
  // The paused tick still drains the queue and drops the message, so the tick after resuming has
  // nothing old to run.
  tick();
  g->setPaused(false);
  tick();
  EXPECT_EQ(log.count("Chat: Cy: \"!food B2\" (dropped: paused)"), 1);
  // The two are the food commands from UC1 and UC5; the dropped one never joins them.
  EXPECT_EQ(log.count("(ran)"), 2);
}

}  // namespace
