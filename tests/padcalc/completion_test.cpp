// The bash completion offers every option of the table and every choice of each, in any case,
// and lists.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "padcalc/input/options.h"
#include "shell.h"

namespace {

// What the completion offers for the words of a command line, the last one being completed.
std::set<std::string> offers(const std::string& words) {
  const padcalc_test::ShellRun r = padcalc_test::run_shell(
      "bash -c 'source \"" + std::string(PADCALC_COMPLETION) + "\"; COMP_WORDS=(padcalc " + words +
      "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _padcalc; printf \"%s\\n\" \"${COMPREPLY[@]}\"'");
  EXPECT_EQ(r.status, 0) << r.err;
  std::set<std::string> out;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) out.insert(line);
  return out;
}

TEST(Completion, OffersEveryOptionAndChoice) {
  const std::set<std::string> options = offers("--");
  for (const padcalc::OptionSpec& o : padcalc::option_table()) {
    EXPECT_EQ(options.count(std::string(o.name)), 1u) << o.name;
    if (o.choices.empty()) continue;
    std::set<std::string> choices;
    for (std::string_view c : o.choices) choices.insert(std::string(c));
    EXPECT_EQ(offers(std::string(o.name) + " \"\""), choices) << o.name;
    EXPECT_EQ(offers(std::string(o.name) + " = \"\""), choices) << o.name << "=";
  }
  EXPECT_EQ(offers("--zin \"\""), std::set<std::string>{});
}

// Choices complete in any case, as padcalc takes them; the list of pads keeps what is typed.
TEST(Completion, ChoicesInAnyCase) {
  struct Case {
    const char* words;
    std::set<std::string> offered;
  };
  const Case kCases[] = {
      {"--series E1", {"E12", "E192"}},
      {"--series e1", {"E12", "E192"}},
      {"--series e", {"E6", "E12", "E24", "E48", "E96", "E192"}},
      {"--type VOLT", {"voltage", "volt-current"}},
      {"--format = J", {"json"}},
      {"--format=Sv", {"svg"}},
      {"--rounding x", {}},
      {"--pad T,B", {"T,BT", "T,BH"}},
      {"--pad t,pi,b", {"t,pi,BT", "t,pi,BH"}},
      {"--pad p", {"PI"}},
  };
  for (const Case& c : kCases) EXPECT_EQ(offers(c.words), c.offered) << c.words;
}

}  // namespace
