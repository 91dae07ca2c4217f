// The command line of a run without a window on any bytes: the arguments (one a line) through
// parseCommandLine and headlessOptions, and each argument straight into readSteps and readSeed.
//
// Properties: the same arguments give the same answer twice; an accepted run asks for 1 to
// 2,000,000,000 steps, and -seed, -load or -save never pass without -headless, nor -stream or
// -go-live with it; readSteps and readSeed accept exactly the whole decimal numbers in their
// ranges (checked against a digit-by-digit comparison, leading zeros allowed), and what they
// accept reads back from its own decimal text; every refusal names its switch and shows the
// value quoted, with no control character left raw.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "game/shell/command_line.h"
#include "game/shell/headless.h"

using fuzz::check;

namespace {

// Whether `text` is a whole decimal number no larger than `most` (given in decimal digits).
bool decimalAtMost(std::string_view text, std::string_view most) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  std::size_t b = 0;
  while (b + 1 < text.size() && text[b] == '0') ++b;
  const std::string_view digits = text.substr(b);
  if (digits.size() != most.size()) return digits.size() < most.size();
  return digits <= most;
}

bool allZeros(std::string_view text) { return text.find_first_not_of('0') == std::string_view::npos; }

void checkMessage(const std::string& message, std::string_view prefix, std::string_view value) {
  check(message.rfind(prefix, 0) == 0, "a refusal names its switch", message);
  for (char c : message) {
    const auto u = static_cast<unsigned char>(c);
    check(u >= 0x20 && u != 0x7F, "a refusal shows no raw control character", message);
  }
  if (!value.empty() && value.size() < 200 && value.find_first_of("\"\\") == std::string_view::npos) {
    bool plain = true;
    for (char c : value) plain = plain && c >= 0x20 && c < 0x7F;
    if (plain) check(message.find("\"" + std::string(value) + "\"") != std::string::npos, "a refusal quotes the value", message);
  }
}

void checkValue(std::string_view arg) {
  const auto steps = game::readSteps(arg);
  const bool stepsOk = decimalAtMost(arg, "2000000000") && !allZeros(arg);
  check(steps.ok() == stepsOk, "readSteps takes exactly 1 to 2000000000 in decimal digits", std::string(arg.substr(0, 100)));
  if (steps.ok()) {
    check(*steps >= 1 && *steps <= game::kMaxHeadlessSteps, "steps stay in range");
    const auto again = game::readSteps(std::to_string(*steps));
    check(again.ok() && *again == *steps, "accepted steps read back from their decimal text");
  } else {
    checkMessage(steps.error().message, "-headless", arg);
  }
  const auto seed = game::readSeed(arg);
  check(seed.ok() == decimalAtMost(arg, "18446744073709551615"), "readSeed takes exactly the 64-bit decimal numbers",
        std::string(arg.substr(0, 100)));
  if (seed.ok()) {
    const auto again = game::readSeed(std::to_string(*seed));
    check(again.ok() && *again == *seed, "an accepted seed reads back from its decimal text");
  } else {
    checkMessage(seed.error().message, "-seed", arg);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest = fuzz::text(data, size);
  std::vector<std::string> args;
  while (!rest.empty() && args.size() < 64) args.emplace_back(fuzz::firstLine(rest));
  for (const std::string& a : args) checkValue(a);

  const game::ParsedCommandLine p = game::parseCommandLine(args);
  const game::ParsedCommandLine q = game::parseCommandLine(args);
  check(p.error == q.error && p.showHelp == q.showHelp && p.showVersion == q.showVersion, "parsing twice agrees");
  if (!p.error.empty() || p.showHelp || p.showVersion) return 0;
  const game::Switches& sw = p.switches;
  const auto o = game::headlessOptions(sw);
  const auto o2 = game::headlessOptions(sw);
  check(o.ok() == o2.ok(), "reading the options twice agrees");
  if (!o.ok()) {
    check(o.error().message == o2.error().message, "a refusal says the same twice", o.error().message);
    check(!o.error().message.empty() && o.error().message[0] == '-', "a refusal starts with the switch it is about",
          o.error().message);
    return 0;
  }
  if (!o->has_value()) {
    check(!sw.headless && !sw.seed && !sw.load && !sw.save, "no run without -headless, and no value switch alone");
    return 0;
  }
  const game::HeadlessOptions& h = **o;
  check(sw.headless.has_value() && !sw.stream && !sw.goLive, "a run has -headless and no broadcast switch");
  check(h.steps >= 1 && h.steps <= game::kMaxHeadlessSteps, "a run's steps are in range");
  check(game::readSteps(*sw.headless).ok() && *game::readSteps(*sw.headless) == h.steps, "the steps are the value given");
  check(h.seed.has_value() == sw.seed.has_value(), "a seed is given exactly when -seed is");
  check(h.load == sw.load.value_or("") && h.save == sw.save.value_or(""), "the files are the values given");
  check((!sw.load || !h.load.empty()) && (!sw.save || !h.save.empty()), "a given file is never empty");
  check(h.autoMode == sw.autoMode, "-auto carries over");
  return 0;
}
