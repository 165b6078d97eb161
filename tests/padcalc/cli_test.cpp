// The command line: every bad input is refused with its message and status 2, and the real
// program behaves the same.
#include "padcalc/cli.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "padcalc/options.h"

namespace {

struct Outcome {
  int status;
  std::string out, err;
};

Outcome run(const std::vector<std::string_view>& args) {
  Outcome r;
  r.status = padcalc::run_cli(args, r.out, r.err);
  return r;
}

struct BadCase {
  std::vector<std::string_view> args;
  const char* message;
};

const BadCase kBadCases[] = {
    {{"--zin", "0.99", "--zout", "1", "--loss", "10"}, "--zin must be from 1 to 10000 ohms"},
    {{"--zin", "10000.01", "--zout", "1", "--loss", "10"}, "--zin must be from 1 to 10000 ohms"},
    {{"--zin", "600", "--zout", "0.5", "--loss", "10"}, "--zout must be from 1 to 10000 ohms"},
    {{"--zin", "100", "--zout", "150", "--loss", "10"},
     "--zin must not be below --zout (Z(in) >= Z(out))"},
    {{"--zin", "600", "--zout", "150", "--loss", "0.49"}, "--loss must be from 0.5 to 60 dB"},
    {{"--zin", "600", "--zout", "600", "--loss", "60.01"}, "--loss must be from 0.5 to 60 dB"},
    {{"--zin", "600", "--zout", "150", "--loss", "10"},
     "--loss 10 is not above the minimum pad loss of 11.44 dB"},
    {{"--zin", "600", "--zout", "150", "--loss", "20", "--type", "voltage"},
     "--loss 20 is not above the minimum pad loss of 22.88 dB"},
    {{"--zin", "10000", "--zout", "1", "--loss", "46.0203"},  // 46.020383 by the formula
     "--loss 46.0203 is not above the minimum pad loss of 46.02 dB"},
    {{"--zin", "600", "--zout", "150", "--loss", "11.438952"},  // 11.438951...: a hair above
     "--loss 11.438952 is too close to the minimum pad loss of 11.44 dB: the resistor values "
     "would be too large to build"},
    {{"--zin", "600ohms", "--zout", "150", "--loss", "20"},
     "--zin needs a number, not \"600ohms\""},
    {{"--zin", "600", "--zout", "abc", "--loss", "20"}, "--zout needs a number, not \"abc\""},
    {{"--zin", "600", "--zout", "150", "--loss", "nan"}, "--loss needs a number, not \"nan\""},
    {{"--zin", "inf", "--zout", "150", "--loss", "20"}, "--zin needs a number, not \"inf\""},
    {{"--zin=", "--zout", "150", "--loss", "20"}, "--zin needs a number, not \"\""},
    {{"--zin", " 600", "--zout", "150", "--loss", "20"}, "--zin needs a number, not \" 600\""},
    {{"--zin", "600", "--zout", "150", "--loss", "20", "--foo", "1"}, "unknown option --foo"},
    {{"--zin", "600", "--zout", "150", "--loss", "20", "-v"}, "unknown option -v"},
    {{"600", "--zout", "150", "--loss", "20"}, "unexpected argument '600'"},
    {{"--zin", "--zout", "150", "--loss", "20"}, "--zin needs a value"},
    {{"--zin", "600", "--zout", "150", "--loss"}, "--loss needs a value"},
    {{"--zin", "600", "--zout", "150"}, "--loss is required"},
    {{"--zout", "150", "--loss", "20"}, "--zin is required"},
    {{"--zin", "600", "--zin", "600", "--zout", "150", "--loss", "20"}, "--zin is given twice"},
    {{"--zin", "600", "--zout", "150", "--loss", "20", "--series", "E25"},
     "--series must be E6, E12, E24, E48, E96 or E192"},
    {{"--zin", "600", "--zout", "150", "--loss", "20", "--type", "current"},
     "--type must be power or voltage"},
    {{"--zin", "600", "--zout", "150", "--loss", "20", "--format", "xml"},
     "--format must be text, csv or json"},
    {{"--zin", "600", "--zout", "150", "--loss", "20", "--level", "61"},
     "--level must be from -120 to 60 dBm"},
    {{"--zin", "600", "--zout", "150", "--loss", "20", "--level", "10dBm"},
     "--level needs a number, not \"10dBm\""},
};

TEST(CommandLine, BadInputIsRefusedWithItsMessage) {
  for (const BadCase& c : kBadCases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.err, std::string("padcalc: ") + c.message + "\n");
    EXPECT_EQ(r.out, "");
  }
}

// The loss that the impedances make a round minimum (121 and 40 ohms: 10 dB) is refused,
// whichever way the rounding of the minimum falls.
TEST(CommandLine, LossAtARoundMinimumIsRefused) {
  const Outcome r = run({"--zin", "121", "--zout", "40", "--loss", "10"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("padcalc: --loss 10 is ", 0), 0u) << r.err;
}

TEST(CommandLine, GoodInputsAndTheirForms) {
  const std::vector<std::string_view> kGood[] = {
      {"--zin", "600", "--zout", "150", "--loss", "20"},
      {"--zin=600", "--zout=150", "--loss=30", "--type=voltage"},
      {"--zin", "1", "--zout", "1", "--loss", "0.5"},
      {"--zin", "10000", "--zout", "10000", "--loss", "60", "--level", "-120"},
      {"--zin", "1e3", "--zout", "600", "--loss", "20", "--series", "e192", "--level", "-10"},
  };
  for (const auto& args : kGood) {
    const padcalc::ParsedArgs p = padcalc::parse_args(args);
    EXPECT_EQ(p.action, padcalc::ParsedArgs::Action::kRun) << p.error;
  }
  EXPECT_EQ(padcalc::parse_args(kGood[1]).request.db, 20.0);
  const padcalc::ParsedArgs p = padcalc::parse_args(kGood[4]);
  EXPECT_EQ(p.request.z_in, 1000.0);
  EXPECT_EQ(p.request.series, padcalc::Series::kE192);
  EXPECT_TRUE(p.request.has_level);
  EXPECT_EQ(p.request.level_dbm, -10.0);
}

TEST(CommandLine, HelpNamesEveryOptionAndVersionPrints) {
  const Outcome help = run({"--zin", "abc", "--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* word :
       {"--zin",    "--zout", "--loss", "--type", "power",  "voltage",  "--series",
        "E6",       "E12",    "E24",    "E48",    "E96",    "E192",     "--level",
        "--format", "text",   "csv",    "json",   "--help", "--version"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  const Outcome version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("padcalc ", 0), 0u);
  EXPECT_EQ(version.err, "");
}

// ---- the real program

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Outcome run_binary(const std::string& args) {
  const std::string dir = testing::TempDir();
  const std::string out = dir + "padcalc_out.txt", err = dir + "padcalc_err.txt";
  const std::string command =
      std::string("'") + PADCALC_BINARY + "' " + args + " >'" + out + "' 2>'" + err + "'";
  const int raw = std::system(command.c_str());
  Outcome r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
  std::remove(out.c_str());
  std::remove(err.c_str());
  return r;
}

TEST(Binary, PrintsTheSameAsTheLibraryAndRefusesBadInput) {
  const Outcome good = run_binary("--zin 600 --zout 150 --loss 20 --format csv --level 10");
  const Outcome same =
      run({"--zin", "600", "--zout", "150", "--loss", "20", "--format", "csv", "--level", "10"});
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.out, same.out);
  EXPECT_EQ(good.err, "");

  const Outcome bad = run_binary("--zin 600 --zout 150 --loss 10");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "padcalc: --loss 10 is not above the minimum pad loss of 11.44 dB\n");
}

}  // namespace
