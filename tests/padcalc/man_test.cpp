// The man pages as man renders them at 80 columns: no warnings, and every option, csv column
// and json member that padcalc knows is there whole, never broken across lines.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "padcalc/core/report.h"
#include "padcalc/input/options.h"
#include "padcalc/output/writers.h"
#include "shell.h"

namespace {

padcalc_test::ShellRun render(const std::string& page) {
  return padcalc_test::run_shell("MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l '" +
                                 std::string(PADCALC_MAN_DIR) + "/" + page + "'");
}

// Whether name stands in the text as a whole word: not part of a longer option or field.
bool has_whole(const std::string& text, const std::string& name) {
  const auto word = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  };
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    const bool starts = at == 0 || !word(text[at - 1]);
    const std::size_t end = at + name.size();
    const bool ends = end == text.size() || !word(text[end]) ||
                      (text[end] == '-' && (end + 1 == text.size() || !word(text[end + 1])));
    if (starts && ends) return true;
  }
  return false;
}

// A line that ends in a hyphen in the middle of an option, choice or field name: a last word
// that holds a hyphen or an underscore before its final one.
void expect_no_broken_names(const std::string& text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    for (const std::string hyphen : {"\u2010", "-"}) {
      if (!line.ends_with(hyphen) || line.ends_with(" " + hyphen)) continue;
      const std::size_t blank = line.find_last_of(' ');
      std::string last = line.substr(blank == std::string::npos ? 0 : blank + 1);
      last.resize(last.size() - hyphen.size());
      EXPECT_EQ(last.find_first_of("-_"), std::string::npos) << line;
    }
  }
}

// Every csv column and json member the program writes, with a level so that all are there;
// between equal impedances with pairs and a tolerance too, for the bridged pads', the pairs'
// and the spread's names; and the first column of a batch and of a sweep.
std::set<std::string> output_names() {
  std::set<std::string> names = {"line", "design"};
  for (const std::vector<std::string_view>& args :
       {std::vector<std::string_view>{"--zin", "600", "--zout", "150", "--loss", "20", "--level",
                                      "0"},
        std::vector<std::string_view>{"--zin", "600", "--zout", "600", "--loss", "20", "--level",
                                      "0", "--combine", "--tolerance", "5"}}) {
    const padcalc::ParsedArgs parsed = padcalc::parse_args(args);
    const padcalc::Report rep = padcalc::make_report(parsed.request);
    const std::string csv = padcalc::write_csv(rep);
    std::istringstream header(csv.substr(0, csv.find('\n')));
    for (std::string column; std::getline(header, column, ',');) names.insert(column);
    const std::string json = padcalc::write_json(rep);
    // A member name is a string followed by ": ".
    for (std::size_t end = json.find("\": "); end != std::string::npos;
         end = json.find("\": ", end + 1)) {
      const std::size_t start = json.rfind('"', end - 1);
      names.insert(json.substr(start + 1, end - start - 1));
    }
  }
  return names;
}

TEST(ManPages, RenderWithoutWarningsAndNamesStayWhole) {
  const padcalc_test::ShellRun padcalc_page = render("padcalc.1");
  ASSERT_EQ(padcalc_page.status, 0) << padcalc_page.err;
  EXPECT_EQ(padcalc_page.err, "");
  expect_no_broken_names(padcalc_page.out);
  for (const padcalc::OptionSpec& o : padcalc::option_table()) {
    EXPECT_TRUE(has_whole(padcalc_page.out, std::string(o.name))) << o.name;
    for (std::string_view choice : o.choices)
      EXPECT_TRUE(has_whole(padcalc_page.out, std::string(choice))) << choice;
  }
  for (const std::string& name : output_names())
    EXPECT_TRUE(has_whole(padcalc_page.out, name)) << name;
  for (const char* status : {"ok", "off_target", "shorted", "no_pad", "not_buildable"})
    EXPECT_TRUE(has_whole(padcalc_page.out, status)) << status;

  const padcalc_test::ShellRun veldran_page = render("veldran.1");
  ASSERT_EQ(veldran_page.status, 0) << veldran_page.err;
  EXPECT_EQ(veldran_page.err, "");
  expect_no_broken_names(veldran_page.out);
  for (const char* option : {"--help", "--version"})
    EXPECT_TRUE(has_whole(veldran_page.out, option)) << option;
}

}  // namespace
