// The command line: every bad input is refused with its message and status 2, and the real
// program behaves the same.
#include "padcalc/cli.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "padcalc/input/options.h"
#include "padcalc/text/numbers.h"
#include "padcalc/text/text.h"
#include "shell.h"

namespace {

using Outcome = padcalc_test::ShellRun;
using padcalc_test::run_binary;
using padcalc_test::run_in_process;

// Feeds command lines to padcalc and compares the exit status, the whole error text and the whole
// output. Tables pair arguments with the text expected: one for malformed or out-of-range input,
// one for over-long arguments and one for valid input that has no pad. Those rows go through
// run_in_process, as do the checks on help and version, while accepted forms go straight to
// parse_args so that the parsed fields can be read. The last test starts the built program through
// a shell and holds it to the same texts. The tests share only constant tables and can run in any
// order.
struct BadCase {
  // Views, not copies: the rows built from this type use string literals, which outlive every
  // test. Arguments put together at run time need an owner of their own.
  std::vector<std::string_view> args;
  // Holds only the part after "padcalc: " and without the final newline; the tests add both.
  const char* message;
};

// Each row expects exactly one message, so a row with two faults also fixes which is told first:
// an infinite step in --loss comes before one in --level. Numbers too large or too small for a
// double, 1e400 and 1e-400, count as out of range, while inf and nan are not numbers at all. After
// "--" even --help is a plain argument. Control bytes are echoed escaped, and so are the two bytes
// c2 9b, a control character in valid UTF-8, while the printable e2 84 a6 passes unchanged.
const BadCase kBadCases[] = {
    {{"--zin", "0.99", "--zout", "1", "--loss", "10"}, "--zin must be from 1 to 10000 ohms"},
    {{"--zin", "10000.01", "--zout", "1", "--loss", "10"}, "--zin must be from 1 to 10000 ohms"},
    {{"--zin", "1e400", "--zout", "1", "--loss", "10"}, "--zin must be from 1 to 10000 ohms"},
    {{"--zin", "1e-400", "--zout", "1", "--loss", "10"}, "--zin must be from 1 to 10000 ohms"},
    {{"--zin", "600", "--zout", "0.5", "--loss", "10"}, "--zout must be from 1 to 10000 ohms"},
    {{"--zin", "100", "--zout", "150", "--loss", "10"},
     "--zin must not be below --zout (Z(in) >= Z(out))"},
    {{"--zin", "600", "--zout", "150", "--loss", "0.49"}, "--loss must be from 0.5 to 60 dB"},
    {{"--zin", "600", "--zout", "600", "--loss", "60.01"}, "--loss must be from 0.5 to 60 dB"},
    {{"--zin", "600ohms", "--zout", "150", "--loss", "20"},
     "--zin needs a number, not \"600ohms\""},
    {{"--zin", "600", "--zout", "abc", "--loss", "20"}, "--zout needs a number, not \"abc\""},
    {{"--zin", "600", "--zout", "150", "--loss", "nan"}, "--loss needs a number, not \"nan\""},
    {{"--zin", "inf", "--zout", "150", "--loss", "20"}, "--zin needs a number, not \"inf\""},
    {{"--zin", "++600", "--zout", "150", "--loss", "20"}, "--zin needs a number, not \"++600\""},
    {{"--zin", "+-600", "--zout", "150", "--loss", "20"}, "--zin needs a number, not \"+-600\""},
    {{"--zin", "+", "--zout", "150", "--loss", "20"}, "--zin needs a number, not \"+\""},
    {{"--zin=", "--zout", "150", "--loss", "20"}, "--zin needs a number, not \"\""},
    {{"--zin", " 600", "--zout", "150", "--loss", "20"}, "--zin needs a number, not \" 600\""},
    {{"--zin", "600\r\x1b[2J", "--zout", "150", "--loss", "20"},
     "--zin needs a number, not \"600\\r\\x1b[2J\""},
    {{"--zin", "6\t0\n0\\\x7f\xc2\x9b\xff", "--zout", "150", "--loss", "20"},
     "--zin needs a number, not \"6\\t0\\n0\\\\\\x7f\\xc2\\x9b\\xff\""},
    {{"--zin", "600\xe2\x84\xa6", "--zout", "150", "--loss", "20"},  // printable UTF-8 stays
     "--zin needs a number, not \"600\xe2\x84\xa6\""},
    {{"--zin", "600", "--zout", "150", "--loss", "20", "--foo\x1b", "1"},
     "unknown option --foo\\x1b"},
    {{"--zin", "600", "--zout", "150", "--loss", "20", "-v"}, "unknown option -v"},
    {{"600", "--zout", "150", "--loss", "20"}, "unexpected argument '600'"},
    {{"--zin", "600", "--zout", "150", "--loss", "20", "--", "--help"},
     "unexpected argument '--help'"},
    {{"--zin", "--zout", "150", "--loss", "20"}, "--zin needs a value"},
    {{"--zin", "600", "--zout", "150", "--loss"}, "--loss needs a value"},
    {{"--zin", "600", "--zout", "150"}, "--loss is required"},
    {{"--zout", "150", "--loss", "20"}, "--zin is required"},
    {{"--zin", "600", "--zin", "600", "--zout", "150", "--loss", "20"}, "--zin is given twice"},
    {{"--zin", "600", "--zout", "150", "--loss", "20", "--version=1"}, "--version takes no value"},
    {{"--zin", "600", "--zout", "150", "--loss", "20", "--series", "E25"},
     "--series must be E6, E12, E24, E48, E96 or E192"},
    {{"--zin", "600", "--zout", "150", "--loss", "20", "--type", "dbm"},
     "--type must be power, voltage, current or volt-current"},
    {{"--zin", "600", "--zout", "150", "--loss", "20", "--format", "xml"},
     "--format must be text, csv, json, spice, svg or touchstone"},
    {{"--zin", "600", "--zout", "150", "--loss", "20", "--rounding", "up"},
     "--rounding must be nearest or veldran"},
    {{"--zin", "600", "--zout", "150", "--loss", "20", "--pick", "worst"},
     "--pick must be nearest or best"},
    {{"--zin", "600", "--zout", "150", "--loss", "20", "--rounding", "veldran", "--series", "E96"},
     "--rounding veldran is an E24 rule: use --series E24"},
    {{"--zin", "600", "--zout", "150", "--loss", "20", "--rounding", "veldran", "--pick", "best"},
     "--rounding veldran gives the interactive program's own values: use --pick nearest"},
    {{"--zin", "600", "--zout", "150", "--loss", "20", "--loss-tolerance", "0"},
     "--loss-tolerance must be from 0.001 to 60 dB"},
    {{"--zin", "600", "--zout", "150", "--loss", "20", "--z-tolerance", "101"},
     "--z-tolerance must be from 0.001 to 100 %"},
    {{"--zin", "600", "--zout", "150", "--loss", "20", "--level", "61"},
     "--level must be from -120 to 60 dBm"},
    {{"--zin", "600", "--zout", "150", "--loss", "20", "--level", "10dBm"},
     "--level needs a number, not \"10dBm\""},
    {{}, "--zin, --zout and --loss are required; try padcalc --help"},
    {{"--zin", "600", "--zout", "150", "--loss", "20", "--no-header"},
     "--no-header goes with --format csv, not text"},
    {{"--zin", "600", "--zout", "150", "--loss", "20", "--no-header", "--format", "json"},
     "--no-header goes with --format csv, not json"},
    {{"--zin", "600", "--zout", "150", "--loss", "20", "--no-header", "--format", "spice"},
     "--no-header goes with --format csv, not spice"},
    {{"--zin", "600", "--zout", "150", "--loss", "10,20", "--no-header", "--format", "json"},
     "--no-header goes with --format csv, not json"},
    {{"--zin", "600", "--zout", "150", "--loss", "10:10:1e400"},
     "--loss range 10:10:1e400 has an infinite step"},
    {{"--zin", "600", "--zout", "150", "--loss", "10:20:1e400", "--level", "1:2:-1e999"},
     "--loss range 10:20:1e400 has an infinite step"},
    {{"--zin", "1,\x1b[2J", "--zout", "1", "--loss", "10"},
     "--zin needs numbers, not \"1,\\x1b[2J\""},
    {{"--zin", "600", "--zout", "1:\r\n:1", "--loss", "10"},
     "--zout needs a range START:STOP:STEP of numbers, not \"1:\\r\\n:1\""},
};

TEST(CommandLine, BadInputIsRefusedWithItsMessage) {
  // The checks in this loop are EXPECT, not ASSERT, so one failing row does not hide the rows
  // after it.
  for (const BadCase& c : kBadCases) {
    const Outcome r = run_in_process(c.args);
    // The message is streamed because the loop shares one line of code: it tells which row failed.
    EXPECT_EQ(r.status, padcalc::kExitBadCommandLine) << c.message;
    // Equality with the whole error text, not a search in it, so a second message or a usage text
    // after the first would fail.
    EXPECT_EQ(r.err, std::string("padcalc: ") + c.message + "\n");
    // Nothing may reach the output on a refusal, or a reader of a pipe could take it for a result.
    EXPECT_EQ(r.out, "");
  }
}

// An argument of any length is echoed cut to a readable length, at the start of a character.
TEST(CommandLine, LongArgumentsAreEchoedCut) {
  const std::string x(100000, 'x');
  // The cut is expected at kEchoedBytes, but the rows below also use 98, 99, 96 and 95, worked out
  // for a limit of 100. A change of the constant means a change of those numbers too.
  const std::string x100 = x.substr(0, padcalc::kEchoedBytes);
  std::string omegas = "xx";  // then 3-byte characters: 98 bytes of them fit
  // 2 + 32 * 3 = 98 bytes fit under 100; the 33rd character would end at byte 101, so it is
  // dropped whole and not split.
  for (int i = 0; i < 50; ++i) omegas += "\xe2\x84\xa6";
  // The escape byte is the 100th, the last that fits. The limit counts bytes as typed, not as
  // shown: that byte is echoed as the four characters \x1b and only "[2J" is cut.
  const std::string control = x.substr(0, 99) + "\x1b[2J";
  struct Case {
    // Owned strings here, since these arguments are joined at run time and views of the
    // temporaries would dangle.
    std::vector<std::string> args;
    std::string message;
  };
  // The limit covers the prefix as well: "1," leaves 98 of the x, "1:2:" leaves 96, "/tmp/" leaves
  // 95. An argument of exactly 100 bytes gets no dots. For --pad only the unknown item is echoed,
  // so "T," takes no share. The batch path has a name of 300 bytes, more than common file systems
  // allow, so opening it fails with the system's own reason.
  const Case kCases[] = {
      {{"--zin", x, "--zout", "1", "--loss", "10"},
       "--zin needs a number, not \"" + x100 + "...\""},
      {{"--zin", x100, "--zout", "1", "--loss", "10"},
       "--zin needs a number, not \"" + x100 + "\""},
      {{"--zin", omegas, "--zout", "1", "--loss", "10"},
       "--zin needs a number, not \"" + omegas.substr(0, 98) + "...\""},
      {{"--zin", control, "--zout", "1", "--loss", "10"},
       "--zin needs a number, not \"" + x.substr(0, 99) + "\\x1b...\""},
      {{"--zin", "1," + x, "--zout", "1", "--loss", "10"},
       "--zin needs numbers, not \"1," + x.substr(0, 98) + "...\""},
      {{"--zin", "1:2:" + x, "--zout", "1", "--loss", "10"},
       "--zin needs a range START:STOP:STEP of numbers, not \"1:2:" + x.substr(0, 96) + "...\""},
      {{"--zin", "1", "--zout", "1", "--loss", "10", "--pad", "T," + x},
       "--pad takes pads among T, PI, L, H, O, U, BT, BH, RSERIES and RSHUNT, not \"" + x100 +
           "...\""},
      {{"--" + x}, "unknown option --" + x.substr(0, 98) + "..."},
      {{x}, "unexpected argument '" + x100 + "...'"},
      {{"--batch", "/tmp/" + x.substr(0, 300)},
       "cannot open /tmp/" + x.substr(0, 95) + "...: File name too long"},
  };
  for (const Case& c : kCases) {
    // The two iterators build a vector of views into c.args, which lives through the call.
    const Outcome r = run_in_process({c.args.begin(), c.args.end()});
    EXPECT_EQ(r.status, padcalc::kExitBadCommandLine) << c.message;
    EXPECT_EQ(r.err, "padcalc: " + c.message + "\n");
    EXPECT_EQ(r.out, "");
  }
}

// Valid inputs for which no pad exists: the loss not above the minimum pad loss, in the terms
// of the type (from 600 to 150 ohms 11.44 dB of power, 17.46 of voltage, 5.42 of current).
TEST(CommandLine, NoPadBelowTheMinimum) {
  // For 600 to 150 ohms k is 4, and 20 log10(2 + 1.732) is 11.44 dB. Voltage adds 10 log10(4) =
  // 6.02, current takes it off, and volt-current doubles the power figure to 22.88. From 121 to 40
  // ohms the minimum is 10 dB exactly, which shows that a loss equal to the minimum is refused
  // too.
  const BadCase kNoPad[] = {
      {{"--zin", "600", "--zout", "150", "--loss", "10"},
       "--loss 10 is not above the minimum pad loss of 11.44 dB"},
      {{"--zin", "600", "--zout", "150", "--loss", "17", "--type", "voltage"},
       "--loss 17 is not above the minimum pad loss of 17.46 dB"},
      {{"--zin", "600", "--zout", "150", "--loss", "5.4", "--type", "Current"},
       "--loss 5.4 is not above the minimum pad loss of 5.42 dB"},
      {{"--zin", "600", "--zout", "150", "--loss", "20", "--type", "volt-current"},
       "--loss 20 is not above the minimum pad loss of 22.88 dB"},
      {{"--zin", "10000", "--zout", "1", "--loss", "60", "--type", "voltage"},  // 86.02 dB
       "--loss 60 is not above the minimum pad loss of 86.02 dB"},
      // 46.020383 by the formula: shown with the digits that tell it from the loss.
      {{"--zin", "10000", "--zout", "1", "--loss", "46.0203"},
       "--loss 46.0203 is not above the minimum pad loss of 46.0204 dB"},
      {{"--zin", "10000", "--zout", "1", "--loss", "46.02"},
       "--loss 46.02 is not above the minimum pad loss of 46.0204 dB"},
      {{"--zin", "10000", "--zout", "1", "--loss", "46.0203827"},
       "--loss 46.0203827 is not above the minimum pad loss of 46.0204 dB"},
      {{"--zin", "600", "--zout", "150", "--loss", "11.4"},
       "--loss 11.4 is not above the minimum pad loss of 11.44 dB"},
      {{"--zin", "121", "--zout", "40", "--loss", "10"},  // a round minimum of 10 dB
       "--loss 10 is not above the minimum pad loss of 10.00 dB"},
  };
  for (const BadCase& c : kNoPad) {
    const Outcome r = run_in_process(c.args);
    // A status of its own, apart from that of a bad command line: the input is valid, yet no pad
    // can meet it.
    EXPECT_EQ(r.status, padcalc::kExitNoPad) << c.message;
    EXPECT_EQ(r.err, std::string("padcalc: ") + c.message + "\n");
    EXPECT_EQ(r.out, "");
  }
  // Just above the minimum in voltage terms: a voltage pad where the old rule found none.
  EXPECT_EQ(run_in_process({"--zin", "600", "--zout", "150", "--loss", "17.5", "--type", "voltage"})
                .status,
            padcalc::kExitOk);
}

// Just below the minimum power loss, 20 log10(sqrt(k) + sqrt(k - 1)) for k = Z(in) / Z(out),
// the minimum is shown with the fewest decimals (two at least) that read above the loss.
TEST(CommandLine, TheMinimumReadsAboveTheLoss) {
  struct Case {
    double zin_ohms, zout_ohms;
  };
  // Each pair has Z(in) above Z(out), so k - 1 is positive under the square root below.
  const Case kCases[] = {{10000, 1}, {600, 150}, {121, 40}, {10000, 9}, {75, 50}, {4700, 1.5}};
  for (const Case& c : kCases) {
    const double k = c.zin_ohms / c.zout_ohms;
    const double min_loss_db = 20.0 * std::log10(std::sqrt(k) + std::sqrt(k - 1.0));
    // The smaller the gap, the more decimals the message needs before the minimum reads above the
    // loss.
    for (double below_db : {1e-1, 1e-4, 1e-7, 1e-10}) {
      const double loss_db = min_loss_db - below_db;
      // The same text serves as the argument and in the expected message, so the two cannot differ
      // in their digits.
      const std::string loss = padcalc::plain_number(loss_db);
      const Outcome r = run_in_process({"--zin", padcalc::plain_number(c.zin_ohms), "--zout",
                                        padcalc::plain_number(c.zout_ohms), "--loss", loss});
      const std::string head = "padcalc: --loss " + loss + " is not above the minimum pad loss of ";
      // rfind with position 0 tests for a prefix. This one has to be ASSERT: the offsets taken
      // below are meaningless, or wrap round, if the message is shorter or different.
      ASSERT_EQ(r.err.rfind(head, 0), 0u) << r.err;
      ASSERT_EQ(r.err.substr(r.err.size() - 4), " dB\n") << r.err;
      // What is left between the head and the four characters of " dB\n" is the number alone, such
      // as 46.0204.
      const std::string shown = r.err.substr(head.size(), r.err.size() - head.size() - 4);
      SCOPED_TRACE(r.err);
      EXPECT_GT(std::stod(shown), loss_db);
      // For 46.0204 this is 7 - 2 - 1 = 4. It is an int because the "*" in the format below takes
      // one.
      const int decimals = static_cast<int>(shown.size() - shown.find('.') - 1);
      EXPECT_GE(decimals, 2);
      // Two decimals are the floor, so there is no shorter form to try in that case.
      if (decimals > 2) {
        char fewer[64];
        // Shows that no digit is wasted. From 10000 to 1 ohm with a gap of 1e-4 the loss is
        // 46.020283 and the minimum 46.0204; one decimal fewer gives 46.020, which no longer reads
        // above the loss.
        std::snprintf(fewer, sizeof fewer, "%.*f", decimals - 1, min_loss_db);
        EXPECT_LE(std::stod(fewer), loss_db);
      }
    }
  }
}

TEST(CommandLine, GoodInputsAndTheirForms) {
  // Later checks pick rows by index, so new rows belong at the end. The rows cover the "=" form, a
  // closing "--", names in any case, a leading plus, the limits of the ranges, and -120, a value
  // that begins with a dash yet is not taken for an option.
  const std::vector<std::string_view> kGood[] = {
      {"--zin", "600", "--zout", "150", "--loss", "20"},
      {"--zin=600", "--zout=150", "--loss=30", "--type=VOLTAGE", "--"},
      {"--zin", "1", "--zout", "1", "--loss", "0.5", "--type", "Volt-Current"},
      {"--zin", "10000", "--zout", "10000", "--loss", "60", "--level", "-120"},
      {"--zin", "+1e3", "--zout", "600", "--loss", "20", "--series", "e192", "--level", "+4",
       "--format", "JSON", "--pick", "Nearest", "--loss-tolerance", "0.1", "--z-tolerance", "2"},
      {"--zin", "600", "--zout", "150", "--loss", "20", "--rounding", "VELDRAN"},
  };
  for (const auto& args : kGood) {
    // Only parsing is under test here; no pad is computed.
    const padcalc::ParsedArgs p = padcalc::parse_args(args);
    EXPECT_EQ(p.action, padcalc::ParsedArgs::Action::kRun) << p.error;
  }
  EXPECT_EQ(padcalc::parse_args(kGood[1]).request.type, padcalc::PadType::kVoltage);
  EXPECT_EQ(padcalc::parse_args(kGood[2]).request.type, padcalc::PadType::kVoltCurrent);
  const padcalc::ParsedArgs parsed = padcalc::parse_args(kGood[4]);
  const padcalc::Request q = parsed.request;
  EXPECT_EQ(q.zin_ohms, 1000.0);
  EXPECT_EQ(q.series, padcalc::Series::kE192);
  // The level is an optional: this comparison holds only if it is set and equal to 4.
  EXPECT_EQ(q.level_dbm, 4.0);
  EXPECT_EQ(parsed.output.format, padcalc::Format::kJson);
  EXPECT_EQ(q.pick, padcalc::Pick::kNearest);
  EXPECT_EQ(q.loss_tolerance_db, 0.1);
  EXPECT_EQ(q.z_tolerance_pct, 2.0);
  // Row 0 gives just the three required options, so what it holds besides them are the defaults.
  const padcalc::Request defaults = padcalc::parse_args(kGood[0]).request;
  EXPECT_EQ(defaults.pick, padcalc::Pick::kBest);
  EXPECT_EQ(defaults.rounding, padcalc::Rounding::kNearest);
  EXPECT_EQ(defaults.loss_tolerance_db, 0.5);
  EXPECT_EQ(defaults.z_tolerance_pct, 5.0);
  EXPECT_FALSE(defaults.level_dbm.has_value());
  // This row gives no --pick, yet gets kNearest and not the usual kBest: veldran rounding changes
  // the default, in line with the refusal of veldran together with --pick best.
  EXPECT_EQ(padcalc::parse_args(kGood[5]).request.pick, padcalc::Pick::kNearest);
}

// Help wins over every other error and names every option of the table; every line fits 80
// columns; -V and --version print the version.
TEST(CommandLine, HelpAndVersion) {
  // The rows put a bad number, an unknown option and --version beside the help flag; help must win
  // over each of them.
  for (const std::vector<std::string_view>& args :
       {std::vector<std::string_view>{"--zin", "abc", "--help"},
        std::vector<std::string_view>{"--foo", "-h", "--version"},
        {"-h"}}) {
    const Outcome help = run_in_process(args);
    EXPECT_EQ(help.status, padcalc::kExitOk);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out, padcalc::usage_text());
  }
  const std::string usage = padcalc::usage_text();
  for (const padcalc::OptionSpec& o : padcalc::option_table()) {
    // The spaces on both sides matter: without them --loss would be found inside --loss-tolerance
    // and a missing entry would go unseen.
    EXPECT_NE(usage.find(" " + std::string(o.name) + " "), std::string::npos) << o.name;
    for (std::string_view choice : o.choices)
      EXPECT_NE(usage.find(choice), std::string::npos) << choice;
  }
  std::istringstream lines(usage);
  // size counts bytes, so a character outside ASCII would count as more than one column.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  for (std::string_view flag : {"-V", "--version"}) {
    // The bad number ahead of the flag shows that the version, like help, wins over errors in
    // other arguments.
    const Outcome version = run_in_process({"--zin", "abc", flag});
    EXPECT_EQ(version.status, padcalc::kExitOk);
    // Only the start is compared, so a new version number does not break the test.
    EXPECT_EQ(version.out.rfind("padcalc ", 0), 0u);
    EXPECT_EQ(version.err, "");
  }
}

// ---- the real program

// The real program: the same output as the library, its exit statuses, and an output that
// cannot be written reported with its reason.
TEST(Binary, PrintsTheSameAsTheLibraryAndRefusesBadInput) {
  const Outcome good = run_binary("--zin 600 --zout 150 --loss 20 --format csv --level 10");
  const Outcome same = run_in_process(
      {"--zin", "600", "--zout", "150", "--loss", "20", "--format", "csv", "--level", "10"});
  // The statuses in this test are plain numbers and not the library's constants, so it fixes the
  // values that scripts calling the program see.
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.out, same.out);
  EXPECT_EQ(good.err, "");

  const Outcome no_pad = run_binary("--zin 600 --zout 150 --loss 10");
  EXPECT_EQ(no_pad.status, 3);
  EXPECT_EQ(no_pad.out, "");
  EXPECT_EQ(no_pad.err, "padcalc: --loss 10 is not above the minimum pad loss of 11.44 dB\n");

  const Outcome bad = run_binary("--zin 600 --zout 150 --loss 100");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "padcalc: --loss must be from 0.5 to 60 dB\n");

  // The shell carries out the redirection. On Linux every write to /dev/full fails for lack of
  // space, so a valid request must still end in status 1 and not pass for a success.
  const Outcome full = run_binary("--zin 600 --zout 150 --loss 20 >/dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "padcalc: cannot write the output: No space left on device\n");
}

}  // namespace
