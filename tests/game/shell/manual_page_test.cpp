// The manual page, the help listing and the README tell the same story: the same switches with
// the help texts -h prints, and the same environment variables.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/shell/command_line.h"

namespace {

// A file that can't be opened gives an empty text and no error. The tests notice it later, when
// the switches or variables they look for are not there.
std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would never end.
void replaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// The words of a font macro's arguments ("a b" quoted or bare).
std::vector<std::string> macroArgs(const std::string& rest) {
  std::vector<std::string> args;
  std::size_t i = 0;
  while (i < rest.size()) {
    if (rest[i] == ' ') {
      ++i;
    } else if (rest[i] == '"') {
      // Spaces inside quotes belong to the argument: YOUTUBE_API_URL ", " YOUTUBE_AUTH_URL gives
      // three arguments, the middle one a comma and a space. Without a closing quote the rest of
      // the line is taken.
      const std::size_t end = rest.find('"', i + 1);
      args.push_back(rest.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1));
      i = end == std::string::npos ? rest.size() : end + 1;
    } else {
      const std::size_t end = rest.find(' ', i);
      args.push_back(rest.substr(i, end == std::string::npos ? std::string::npos : end - i));
      i = end == std::string::npos ? rest.size() : end;
    }
  }
  return args;
}

// The text one source line of the page shows: font macros lose their markup (the alternating
// ones join their arguments without spaces), escapes become the characters they stand for.
std::string roffText(const std::string& line) {
  std::string text = line;
  if (!line.empty() && line[0] == '.') {
    const std::size_t sp = line.find(' ');
    const std::string macro = line.substr(1, sp == std::string::npos ? std::string::npos : sp - 1);
    const std::string rest = sp == std::string::npos ? "" : line.substr(sp + 1);
    const std::vector<std::string> args = macroArgs(rest);
    // A macro that is not handled below leaves the text empty, so its line shows nothing.
    text.clear();
    if (macro == "B" || macro == "I") {
      for (std::size_t i = 0; i < args.size(); ++i) text += (i ? " " : "") + args[i];
    } else if (macro == "BR" || macro == "RB" || macro == "IR" || macro == "RI" || macro == "BI" || macro == "IB") {
      for (const auto& a : args) text += a;
    }
  }
  for (const char* font : {"\\fB", "\\fI", "\\fR", "\\fP"}) replaceAll(text, font, "");
  replaceAll(text, "\\-", "-");
  replaceAll(text, "\\(aq", "'");
  replaceAll(text, "\\(mu", "x");
  replaceAll(text, "\\&", "");
  // This comes last, so that the backslash it makes is not taken for the start of another escape:
  // \e- has to end as \- and not as a bare dash.
  replaceAll(text, "\\e", "\\");
  return text;
}

// The entries (.TP, a tag line, then the body) of one section, as tag text to body text.
std::map<std::string, std::string> pageEntries(const std::vector<std::string>& page, const std::string& section) {
  std::map<std::string, std::string> entries;
  bool inSection = false;
  std::string tag;
  for (std::size_t i = 0; i < page.size(); ++i) {
    const std::string& line = page[i];
    if (line.rfind(".SH ", 0) == 0) {
      inSection = line.substr(4) == section;
      tag.clear();
      continue;
    }
    if (!inSection) continue;
    if (line == ".TP" && i + 1 < page.size()) {
      // Moving i on uses up the tag line, which would otherwise be read again as the first line of
      // the body.
      tag = roffText(page[++i]);
      // Creates the entry at once, so that a tag without any text still appears, with an empty
      // body that the environment test can report.
      entries[tag];
      continue;
    }
    // A new paragraph ends the entry; what follows belongs to no tag until the next .TP.
    if (line == ".PP") {
      tag.clear();
      continue;
    }
    if (tag.empty() || line.rfind(".\\\"", 0) == 0) continue;
    std::string& body = entries[tag];
    // Source lines are joined with one space, so a help text that the page breaks over several
    // lines can still be found in one piece.
    body += (body.empty() ? "" : " ") + roffText(line);
  }
  return entries;
}

// Splits "A, B" into its names.
std::set<std::string> names(const std::string& tag) {
  std::set<std::string> out;
  std::size_t from = 0;
  // For "A, B" the first round takes A and sets from to 3, the second takes B and sets it to 6,
  // past the end.
  while (from <= tag.size()) {
    std::size_t to = tag.find(", ", from);
    if (to == std::string::npos) to = tag.size();
    out.insert(tag.substr(from, to - from));
    from = to + 2;
  }
  return out;
}

// Switch name to help text, as the help listing prints them.
std::map<std::string, std::string> helpSwitches() {
  std::map<std::string, std::string> out;
  const auto text = lines(game::usageText("rozirozu"));
  // The help text stands on the line after its switch, so the last line can't be a switch. The
  // first line is left out too.
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i].rfind("  -", 0) != 0) continue;
    std::string help = text[i + 1];
    help.erase(0, help.find_first_not_of(" \t"));
    out[text[i].substr(3)] = help;
  }
  return out;
}

// The rows of the first table under a README heading: the names in backquotes of the first
// column, each with the second column's text.
std::map<std::string, std::string> readmeTable(const std::string& heading) {
  std::map<std::string, std::string> rows;
  const auto readme = lines(readText(ROZIROZU_SOURCE_DIR "/README.md"));
  bool inSection = false;
  for (const std::string& line : readme) {
    // A "### " heading does not begin with "## ", so it leaves the section open.
    if (line.rfind("## ", 0) == 0) inSection = line == "## " + heading;
    if (!inSection || line.rfind("| `", 0) != 0) continue;
    const std::size_t cellEnd = line.find(" | ", 2);
    const std::string first = line.substr(2, cellEnd - 2);
    std::string second = line.substr(cellEnd + 3);
    second = second.substr(0, second.rfind(" |"));
    // The inner find gives the closing backquote, the outer one the next opening one. A cell with
    // `A`, `B` gives two entries with the same text.
    for (std::size_t at = first.find('`'); at != std::string::npos; at = first.find('`', first.find('`', at + 1) + 1)) {
      const std::size_t end = first.find('`', at + 1);
      rows[first.substr(at + 1, end - at - 1)] = second;
    }
  }
  return rows;
}

// The page is read on the first call and kept for the later ones.
const std::vector<std::string>& page() {
  static const auto p = lines(readText(ROZIROZU_SOURCE_DIR "/packaging/rozirozu.6.in"));
  return p;
}

}  // namespace

TEST(ManualPage, ListsTheSwitchesOfTheHelpWithTheirTexts) {
  const auto help = helpSwitches();
  // The fixed number catches a listing that is no longer understood, which could otherwise pass as
  // an empty set. It has to change whenever a switch is added or removed.
  ASSERT_EQ(help.size(), 11u) << game::usageText("rozirozu");
  std::map<std::string, std::string> documented;
  for (const auto& [tag, body] : pageEntries(page(), "OPTIONS")) {
    ASSERT_EQ(tag.rfind("-", 0), 0u) << tag;
    documented[tag.substr(1)] = body;
  }
  std::set<std::string> helpNames, pageNames;
  for (const auto& [name, text] : help) helpNames.insert(name);
  for (const auto& [name, text] : documented) pageNames.insert(name);
  EXPECT_EQ(pageNames, helpNames);
  for (const auto& [name, text] : help) {
    // The comparison of the sets has already reported a missing name, and documented[name] would
    // add an empty entry.
    if (!documented.count(name)) continue;
    // The page may say more than the help, but must contain its text word for word. The README
    // table, in the next test, has to match exactly.
    EXPECT_NE(documented[name].find(text), std::string::npos)
        << "-" << name << " says \"" << documented[name] << "\", the help says \"" << text << "\"";
  }
}

TEST(ManualPage, ReadmeSwitchTableHasTheHelpTexts) {
  std::map<std::string, std::string> expected;
  for (const auto& [name, text] : helpSwitches()) expected["-" + name] = text;
  EXPECT_EQ(readmeTable("Switches"), expected);
}

TEST(ManualPage, ReadmeNamesTheSameEnvironmentVariables) {
  std::set<std::string> pageNames, readmeNames;
  for (const auto& [tag, body] : pageEntries(page(), "ENVIRONMENT")) {
    // One tag line can name several variables, separated by commas.
    for (const auto& n : names(tag)) pageNames.insert(n);
    EXPECT_FALSE(body.empty()) << tag;
  }
  for (const auto& [name, text] : readmeTable("Environment variables")) readmeNames.insert(name);
  // Without a lower limit, two sections that were not found would count as equal.
  EXPECT_GE(pageNames.size(), 10u);
  EXPECT_EQ(pageNames, readmeNames);
}

// The .BR case is the one that matters for names(): its quoted argument has to keep the comma and
// the space.
TEST(ManualPage, RoffTextOfTheMacrosUsed) {
  const std::pair<const char*, const char*> cases[] = {
      {".B \\-go\\-live", "-go-live"},
      {".BR YOUTUBE_API_URL \", \" YOUTUBE_AUTH_URL", "YOUTUBE_API_URL, YOUTUBE_AUTH_URL"},
      {"your stream\\(aqs chat", "your stream's chat"},
      {".B \"Rozirozu 0.2.0\"", "Rozirozu 0.2.0"},
      {"\\fBbold\\fR text", "bold text"},
  };
  for (const auto& [roff, text] : cases) EXPECT_EQ(roffText(roff), text) << roff;
}
