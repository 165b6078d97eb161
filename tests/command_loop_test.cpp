// The command loop driven like a user at the keyboard: data entry with its limits and
// refusals, the recalculation after each input, the pad type, odd keys, the version line and
// the quit question.
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/veldran.h"
#include "demo_rows.h"
#include "headless.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "tests/support/screen_map.h"

namespace veldran::headless {
namespace {

using platform::kNormal;
using platform::kReverse;

constexpr std::string_view kZinMessage =
    "** Z(in) must be GREATER THAN 1.0, LESS THAN 10000, and GREATER THAN Z(out) **";
constexpr std::string_view kZoutMessage =
    "** Z(out) must be GREATER THAN 1.0, LESS THAN 10000, and LESS THAN Z(in) **";
constexpr std::string_view kLossMessage =
    "** LOSS must be GREATER THAN 0.5 dB and LESS THAN 60.0 dB **";
constexpr std::string_view kQuitQuestion = "DO YOU REALLY WANT TO QUIT <Y>es or <N>o? < >";

// The message of a loss that is not above the minimum pad loss.
std::string min_loss_message(std::string_view loss, std::string_view lmin) {
  return "** LOSS <" + std::string(loss) + "> is less than the MINIMUM PAD LOSS of <" +
         std::string(lmin) + "> **";
}

using testing_support::kDemoRows;
using testing_support::ShownRow;

namespace map = testing_support::screen_map;

// Whether a field shows `text` and is a reverse-video bar over its whole width.
::testing::AssertionResult field_is(const Screen& s, int row, int col, std::string_view text) {
  const std::string got = cells(s, row, col, static_cast<int>(text.size()));
  if (got != text)
    return ::testing::AssertionFailure() << "field at column " << col << " row " << row
                                         << " shows \"" << got << "\", want \"" << text << "\"";
  return attr_run(s, row, col, col + static_cast<int>(text.size()) - 1, kReverse);
}

// Whether the screen shows "inf" or "nan" anywhere.
bool shows_non_number(const Screen& s) {
  const std::string text = s.to_text();
  return text.find("inf") != std::string::npos || text.find("nan") != std::string::npos;
}

using CommandLoopTest = Headless;

TEST_F(CommandLoopTest, DemonstrationInputsGiveTheDemonstrationScreen) {
  enter_all(kDemoEntries);
  ASSERT_FALSE(run());
  const Screen& s = screen();
  for (const ShownRow& r : kDemoRows) EXPECT_TRUE(row_is(s, r.row, r.text));
  EXPECT_TRUE(field_is(s, map::kMinLoss.row, map::kMinLoss.col, "  0.00"));
  EXPECT_TRUE(field_is(s, map::kStatusRow, map::kZin.col, "600.0    "));
  EXPECT_TRUE(field_is(s, map::kStatusRow, map::kType.col, "Power/dBm   "));
  EXPECT_TRUE(field_is(s, map::kStatusRow, map::kLoss.col, " 10.00"));
  EXPECT_TRUE(field_is(s, map::kStatusRow, map::kZout.col, "600.0    "));
  for (int row = 14; row <= 22; ++row) EXPECT_TRUE(attr_run(s, row, 1, 80, kNormal));
  EXPECT_TRUE(command_line_is(s, kCommandPrompt));
  EXPECT_EQ(bells(), 1);
  EXPECT_TRUE(pauses().empty());
  EXPECT_EQ(pd.z1, 600.0);
  EXPECT_EQ(pd.z2, 600.0);
  EXPECT_EQ(pd.loss, 10.0);
  EXPECT_EQ(pd.db, 10.0);
}

// An input out of its limits: the value 0, its field a blank bar, the results gone, the bell
// and the item's message for its pause; the minimum field is not recalculated.
struct Refusal {
  const char* name;
  std::vector<Entry> before;  // accepted first
  Entry entry;
  int col;
  int width;
  double PadDesign::*value;
  std::string_view message;
  int pause_ms;
  std::string_view min_field;  // what the minimum field still shows
};

const Refusal kRefusals[] = {
    {"ZinBelowOne",
     kDemoEntries,
     {'I', "0.99"},
     map::kZin.col,
     9,
     &PadDesign::z1,
     kZinMessage,
     4000,
     "  0.00"},
    {"ZinAboveTenThousand",
     kDemoEntries,
     {'I', "10000.01"},
     map::kZin.col,
     9,
     &PadDesign::z1,
     kZinMessage,
     4000,
     "  0.00"},
    {"ZinText",
     kDemoEntries,
     {'I', "abc"},
     map::kZin.col,
     9,
     &PadDesign::z1,
     kZinMessage,
     4000,
     "  0.00"},
    {"ZinNotANumber",
     kDemoEntries,
     {'I', "nan"},
     map::kZin.col,
     9,
     &PadDesign::z1,
     kZinMessage,
     4000,
     "  0.00"},
    {"ZoutWithoutZin",
     {},
     {'O', "600"},
     map::kZout.col,
     9,
     &PadDesign::z2,
     kZoutMessage,
     3000,
     "      "},
    {"ZoutBelowOne",
     kDemoEntries,
     {'O', "0.99"},
     map::kZout.col,
     9,
     &PadDesign::z2,
     kZoutMessage,
     3000,
     "  0.00"},
    {"ZoutNotANumber",
     kDemoEntries,
     {'O', "nan"},
     map::kZout.col,
     9,
     &PadDesign::z2,
     kZoutMessage,
     3000,
     "  0.00"},
    {"LossBelowHalf",
     kDemoEntries,
     {'L', "0.49"},
     map::kLoss.col,
     6,
     &PadDesign::loss,
     kLossMessage,
     3000,
     "  0.00"},
    {"LossAboveSixty",
     kDemoEntries,
     {'L', "60.01"},
     map::kLoss.col,
     6,
     &PadDesign::loss,
     kLossMessage,
     3000,
     "  0.00"},
    {"LossNotANumber",
     kDemoEntries,
     {'L', "nan"},
     map::kLoss.col,
     6,
     &PadDesign::loss,
     kLossMessage,
     3000,
     "  0.00"},
};

void PrintTo(const Refusal& c, std::ostream* os) {
  *os << c.name;
}

class RefusalTest : public Headless, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusalTest, BlanksTheFieldAndShowsTheMessage) {
  const Refusal& c = GetParam();
  enter_all(c.before);
  enter(c.entry);
  ASSERT_FALSE(run());
  EXPECT_EQ(pd.*c.value, 0.0);
  EXPECT_EQ(bells(), 2);
  ASSERT_EQ(pauses().size(), 1u);
  EXPECT_EQ(pauses()[0].ms, c.pause_ms);
  const std::string blanks(static_cast<std::size_t>(c.width), ' ');
  for (const Screen* s : {&pauses()[0].screen, &screen()}) {
    EXPECT_TRUE(field_is(*s, map::kStatusRow, c.col, blanks));
    EXPECT_TRUE(field_is(*s, map::kMinLoss.row, map::kMinLoss.col, c.min_field));
    EXPECT_TRUE(blank_rows(*s, 14, 24));
  }
  EXPECT_TRUE(command_line_is(pauses()[0].screen, c.message));
  EXPECT_TRUE(command_line_is(screen(), kCommandPrompt));
}

INSTANTIATE_TEST_SUITE_P(Inputs, RefusalTest, ::testing::ValuesIn(kRefusals), CaseName{});

// A loss that is not above the minimum pad loss, whichever input made it so: the bell, the
// 65-column message on a reverse bar for 3000 ms, the LOSS field blank, the results gone.
struct MinLossRefusal {
  const char* name;
  std::vector<Entry> before;
  Entry entry;
  std::string_view loss_shown;
  std::string_view lmin_shown;
  std::string_view type_field;
  std::string_view message = {};  // empty: the message of a loss not above the minimum
};

const MinLossRefusal kMinLossRefusals[] = {
    {"LossBelowMinimum",
     {{'I', "600"}, {'O', "150"}, {'L', "20"}},
     {'L', "10"},
     " 10.00",
     " 11.44",
     "Power/dBm   "},
    {"TypeChangeRaisesMinimum",
     {{'I', "600"}, {'O', "150"}, {'L', "20"}},
     {'T', "e"},
     " 20.00",
     " 22.88",
     "Volt/Current"},
    {"NewZinRaisesMinimum",
     {{'I', "600"}, {'O', "150"}, {'L', "12"}},
     {'I', "1000"},
     " 12.00",
     " 13.91",
     "Power/dBm   "},
    // At the minimum itself (121/40 gives exactly 10 dB) the resistor values blow up.
    {"LossAtMinimum", {{'I', "121"}, {'O', "40"}}, {'L', "10"}, " 10.00", " 10.00", "Power/dBm   "},
};

// A loss so close to the minimum, yet above it, that a row of the table would reach column 80:
// refused with a message of its own, which says what is wrong.
constexpr std::string_view kTooWideMessage =
    "** Values TOO WIDE TO SHOW: enter a LOSS further ABOVE the MINIMUM PAD LOSS **";

const MinLossRefusal kTooWideRefusals[] = {
    {"LossHairAboveMinimum",
     {{'I', "600"}, {'O', "150"}},
     {'L', "11.438952"},
     " 11.44",
     " 11.44",
     "Power/dBm   ",
     kTooWideMessage},
    {"RowWouldReachColumn80",
     {{'I', "600"}, {'O', "150"}},
     {'L', "11.4389559"},
     " 11.44",
     " 11.44",
     "Power/dBm   ",
     kTooWideMessage},
    {"VoltCurrentHairAboveMinimum",
     {{'I', "600"}, {'O', "150"}, {'T', "e"}},
     {'L', "22.877903"},
     " 22.88",
     " 22.88",
     "Volt/Current",
     kTooWideMessage},
};

void PrintTo(const MinLossRefusal& c, std::ostream* os) {
  *os << c.name;
}

class MinLossRefusalTest : public Headless, public ::testing::WithParamInterface<MinLossRefusal> {};

TEST_P(MinLossRefusalTest, RefusesTheLossWithItsMessage) {
  const MinLossRefusal& c = GetParam();
  enter_all(c.before);
  enter(c.entry);
  ASSERT_FALSE(run());
  EXPECT_EQ(pd.loss, 0.0);
  EXPECT_EQ(bells(), 2);
  ASSERT_EQ(pauses().size(), 1u);
  EXPECT_EQ(pauses()[0].ms, 3000);
  const std::string message =
      c.message.empty() ? min_loss_message(c.loss_shown, c.lmin_shown) : std::string(c.message);
  ASSERT_EQ(message.size(), c.message.empty() ? 65u : c.message.size());
  EXPECT_TRUE(command_line_is(pauses()[0].screen, message));
  for (const Screen* s : {&pauses()[0].screen, &screen()}) {
    EXPECT_TRUE(field_is(*s, map::kStatusRow, map::kLoss.col, "      "));
    EXPECT_TRUE(field_is(*s, map::kMinLoss.row, map::kMinLoss.col, c.lmin_shown));
    EXPECT_TRUE(field_is(*s, map::kStatusRow, map::kType.col, c.type_field));
    EXPECT_TRUE(blank_rows(*s, 14, 24));
    EXPECT_TRUE(row_is(*s, 1,
                       std::string("VELDRAN.C01       +++ AUDIO FREQUENCY PADS & "
                                   "ATTENUATORS +++        VELDRAN TEAM")));
    EXPECT_FALSE(shows_non_number(*s)) << s->to_text();
  }
  EXPECT_TRUE(command_line_is(screen(), kCommandPrompt));
}

INSTANTIATE_TEST_SUITE_P(Inputs, MinLossRefusalTest, ::testing::ValuesIn(kMinLossRefusals),
                         CaseName{});
INSTANTIATE_TEST_SUITE_P(TooWide, MinLossRefusalTest, ::testing::ValuesIn(kTooWideRefusals),
                         CaseName{});

// A table after a wider one leaves nothing of it behind: every row shows its own text alone.
TEST_F(CommandLoopTest, NarrowerTableLeavesNoDigitsOfAWiderOne) {
  enter_all({{'I', "600"}, {'O', "150"}, {'L', "11.4389809"}});
  enter('L', "20");
  ASSERT_FALSE(run());
  EXPECT_TRUE(pauses().empty());
  const ShownRow kRows[] = {
      {14, "[EXACT]"},
      {15, "R1 =     551.5       973.8       570.0       275.8       973.8       259.8"},
      {16, "R2 =      92.4       163.2        37.5        46.2       163.2       173.2"},
      {17, "R3 =      60.6      1485.0         0.0        60.6       742.5       259.8"},
      {18, ""},
      {19, "[STD]"},
      {20, "R1 =     560.0      1000.0       560.0       270.0      1000.0       270.0"},
      {21, "R2 =     100.0       160.0        36.0        47.0       160.0       180.0"},
      {22, "R3 =      62.0      1500.0         0.0        62.0       750.0       270.0"},
  };
  for (const ShownRow& r : kRows) EXPECT_TRUE(row_is(screen(), r.row, r.text));
  for (int row = 14; row <= 22; ++row) EXPECT_TRUE(attr_run(screen(), row, 1, 80, kNormal));
}

TEST_F(CommandLoopTest, LossJustAboveTheHairShowsResults) {
  enter_all({{'I', "600"}, {'O', "150"}, {'L', "11.44"}});
  ASSERT_FALSE(run());
  EXPECT_TRUE(pauses().empty());
  EXPECT_EQ(screen().row_trimmed(14), "[EXACT]");
  EXPECT_EQ(screen().row_text(15).substr(0, 5), "R1 = ");
  EXPECT_EQ(screen().row_trimmed(19), "[STD]");
  EXPECT_TRUE(blank_rows(screen(), 23, 24));
  EXPECT_FALSE(shows_non_number(screen()));
}

// Values wider than their nine columns are printed in full; the rest of the row moves right.
TEST_F(CommandLoopTest, WideValuesAreShownInFull) {
  enter_all({{'I', "600"}, {'O', "150"}, {'L', "11.439"}});
  ASSERT_FALSE(run());
  EXPECT_TRUE(pauses().empty());
  EXPECT_EQ(screen().row_trimmed(15),
            "R1 =     519.6   106251206.2       519.6       259.8   106251206.2       259.8");
  EXPECT_EQ(screen().row_trimmed(20),
            "R1 =     510.0   110000000.0       510.0       270.0   110000000.0       270.0");
  EXPECT_EQ(screen().row_trimmed(19), "[STD]");
  EXPECT_TRUE(blank_rows(screen(), 23, 24));
  EXPECT_TRUE(command_line_is(screen(), kCommandPrompt));
}

TEST_F(CommandLoopTest, NewZinAfterARefusedLossShowsTheMinimumButNoResults) {
  enter_all({{'I', "600"}, {'O', "150"}, {'L', "10"}, {'I', "1000"}});
  ASSERT_FALSE(run());
  ASSERT_EQ(pauses().size(), 1u);  // the refused loss only
  EXPECT_TRUE(field_is(screen(), map::kMinLoss.row, map::kMinLoss.col, " 13.91"));
  EXPECT_TRUE(field_is(screen(), map::kStatusRow, map::kZin.col, "1000.0   "));
  EXPECT_TRUE(field_is(screen(), map::kStatusRow, map::kLoss.col, "      "));
  EXPECT_TRUE(blank_rows(screen(), 14, 24));
  EXPECT_EQ(pd.loss, 0.0);
  EXPECT_EQ(bells(), 2);
}

// Values at the ends of their ranges, and a number followed by text, are taken.
struct Accepted {
  const char* name;
  std::vector<Entry> before;
  Entry entry;
  int col;
  std::string_view field;
  double PadDesign::*value;
  double stored;
};

const Accepted kAccepted[] = {
    {"ZinOne", {}, {'I', "1"}, map::kZin.col, "1.0      ", &PadDesign::z1, 1.0},
    {"ZinTenThousand", {}, {'I', "10000"}, map::kZin.col, "10000.0  ", &PadDesign::z1, 10000.0},
    {"ZinWithUnit", {}, {'I', "600 ohms"}, map::kZin.col, "600.0    ", &PadDesign::z1, 600.0},
    {"ZoutOne", {{'I', "10000"}}, {'O', "1"}, map::kZout.col, "1.0      ", &PadDesign::z2, 1.0},
    {"ZoutEqualToZin",
     {{'I', "10000"}},
     {'O', "10000"},
     map::kZout.col,
     "10000.0  ",
     &PadDesign::z2,
     10000.0},
    {"LossHalf", {}, {'L', "0.5"}, map::kLoss.col, "  0.50", &PadDesign::loss, 0.5},
    {"LossSixty", {}, {'L', "60"}, map::kLoss.col, " 60.00", &PadDesign::loss, 60.0},
};

void PrintTo(const Accepted& c, std::ostream* os) {
  *os << c.name;
}

class AcceptedTest : public Headless, public ::testing::WithParamInterface<Accepted> {};

TEST_P(AcceptedTest, StoresAndShowsTheValue) {
  const Accepted& c = GetParam();
  enter_all(c.before);
  enter(c.entry);
  ASSERT_FALSE(run());
  EXPECT_EQ(pd.*c.value, c.stored);
  EXPECT_TRUE(field_is(screen(), map::kStatusRow, c.col, c.field));
  EXPECT_EQ(bells(), 1);
  EXPECT_TRUE(pauses().empty());
  EXPECT_TRUE(command_line_is(screen(), kCommandPrompt));
}

INSTANTIATE_TEST_SUITE_P(Inputs, AcceptedTest, ::testing::ValuesIn(kAccepted), CaseName{});

TEST_F(CommandLoopTest, TenThousandToOneGivesTheLargestMinimum) {
  for (const auto& [type, minimum] : {std::pair{"p", " 46.02"}, std::pair{"e", " 92.04"}}) {
    restart();
    enter_all({{'I', "10000"}, {'O', "1"}, {'T', type}});
    ASSERT_FALSE(run());
    EXPECT_TRUE(field_is(screen(), map::kMinLoss.row, map::kMinLoss.col, minimum));
  }
}

// A Z(in) below the stored Z(out) is refused and leaves Z(out) and the minimum as they were.
TEST_F(CommandLoopTest, ZinBelowZoutIsRefused) {
  enter_all({{'I', "600"}, {'O', "150"}, {'L', "20"}, {'I', "100"}});
  ASSERT_FALSE(run());
  EXPECT_EQ(pd.z1, 0.0);
  EXPECT_EQ(pd.z2, 150.0);
  ASSERT_EQ(pauses().size(), 1u);
  EXPECT_TRUE(command_line_is(pauses()[0].screen, kZinMessage));
  EXPECT_TRUE(field_is(screen(), map::kStatusRow, map::kZin.col, "         "));
  EXPECT_TRUE(field_is(screen(), map::kStatusRow, map::kZout.col, "150.0    "));
  EXPECT_TRUE(field_is(screen(), map::kMinLoss.row, map::kMinLoss.col, " 11.44"));
  EXPECT_TRUE(blank_rows(screen(), 14, 24));
  EXPECT_EQ(bells(), 2);
}

// With Z(in) refused, every Z(out) is refused until a Z(in) is accepted again.
TEST_F(CommandLoopTest, ZoutAfterARefusedZinIsRefused) {
  enter_all({{'I', "600"}, {'O', "150"}, {'I', "100"}, {'O', "100"}});
  ASSERT_FALSE(run());
  EXPECT_EQ(pd.z2, 0.0);
  ASSERT_EQ(pauses().size(), 2u);
  EXPECT_TRUE(command_line_is(pauses()[1].screen, kZoutMessage));
  EXPECT_EQ(pauses()[1].ms, 3000);
  EXPECT_TRUE(field_is(screen(), map::kStatusRow, map::kZout.col, "         "));
}

// Nothing entered (a leading blank, Enter alone, Esc): the bell, and nothing changes.
struct Nothing {
  const char* name;
  const char* text;
  int end_key;
};
const Nothing kNothing[] = {
    {"LeadingBlank", " 600", keys::kEnter},
    {"EnterAlone", "", keys::kEnter},
    {"Esc", "600", keys::kEsc},
};

void PrintTo(const Nothing& c, std::ostream* os) {
  *os << c.name;
}

class NothingEnteredTest : public Headless, public ::testing::WithParamInterface<Nothing> {};

TEST_P(NothingEnteredTest, RingsTheBellOnly) {
  enter('I', "1000");
  keys({'I'});
  if (*GetParam().text != '\0') keys(GetParam().text);
  keys({GetParam().end_key});
  ASSERT_FALSE(run());
  // Waits: the prompt, the two of the first entry, the prompt after it (3), then this entry.
  const auto& shown = backend().shown();
  ASSERT_GE(shown.size(), 5u);
  EXPECT_EQ(shown[3].screen, screen());
  EXPECT_EQ(pd.z1, 1000.0);
  EXPECT_EQ(bells(), 2);
  EXPECT_TRUE(pauses().empty());
}

INSTANTIATE_TEST_SUITE_P(Entries, NothingEnteredTest, ::testing::ValuesIn(kNothing), CaseName{});

// The pad type: P in either case selects a power/dBm pad, any other first character a
// voltage/current pad.
struct TypeCase {
  const char* name;
  const char* text;
  std::string_view field;
  double db;
};
const TypeCase kTypes[] = {
    {"LowerE", "e", "Volt/Current", 20.0}, {"UpperI", "I", "Volt/Current", 20.0},
    {"LowerX", "x", "Volt/Current", 20.0}, {"Digit9", "9", "Volt/Current", 20.0},
    {"LowerP", "p", "Power/dBm   ", 10.0}, {"UpperP", "P", "Power/dBm   ", 10.0},
};

void PrintTo(const TypeCase& c, std::ostream* os) {
  *os << c.name;
}

class TypeTest : public Headless, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(TypeTest, SelectsThePadKind) {
  const TypeCase& c = GetParam();
  // Start from the other kind, so that the entry has to change it.
  enter('T', c.db == 10.0 ? "e" : "p");
  enter_all({{'I', "600"}, {'O', "150"}});
  enter('T', c.text);
  ASSERT_FALSE(run());
  EXPECT_EQ(pd.db, c.db);
  EXPECT_TRUE(field_is(screen(), map::kStatusRow, map::kType.col, c.field));
  EXPECT_TRUE(
      field_is(screen(), map::kMinLoss.row, map::kMinLoss.col, c.db == 10.0 ? " 11.44" : " 22.88"));
  EXPECT_EQ(bells(), 1);
}

INSTANTIATE_TEST_SUITE_P(Entries, TypeTest, ::testing::ValuesIn(kTypes), CaseName{});

// An extended key at the prompt: one bell and one new prompt; its scan code (here those of
// the letters H, I and Q) does not act as a key.
TEST_F(CommandLoopTest, ExtendedKeyAtThePromptRingsOnce) {
  for (int scan : {keys::kUp, keys::kPgUp, keys::kPgDn}) {
    SCOPED_TRACE(scan);
    restart();
    keys({keys::kExtended, scan});
    ASSERT_FALSE(run());
    EXPECT_EQ(bells(), 2);
    EXPECT_EQ(backend().shown().size(), 2u);  // the first prompt and one new one
    EXPECT_TRUE(pauses().empty());
    EXPECT_TRUE(command_line_is(screen(), kCommandPrompt));
  }
}

// Ctrl-J is a control key: at the prompt the bell and nothing else, the screen as it was (its
// echo, a line feed, would scroll it); in a line entry it is ignored.
TEST_F(CommandLoopTest, CtrlJIsAControlKey) {
  enter('I', "600");
  ASSERT_FALSE(run());
  const Screen before = screen();
  restart();
  enter('I', "600");
  keys({keys::kCtrlJ});
  ASSERT_FALSE(run());
  EXPECT_EQ(bells(), 2);
  EXPECT_EQ(screen(), before) << screen().to_text();
  EXPECT_EQ(backend().shown().back().cursor_col, 76);
  EXPECT_EQ(backend().shown().back().cursor_row, 25);

  restart();
  enter('L', "2\n0");
  ASSERT_FALSE(run());
  EXPECT_EQ(pd.loss, 20.0);
  EXPECT_EQ(bells(), 1);
}

TEST_F(CommandLoopTest, KeyWithoutMeaningRingsTheBell) {
  keys({'x'});
  ASSERT_FALSE(run());
  EXPECT_EQ(bells(), 2);
  EXPECT_TRUE(command_line_is(screen(), kCommandPrompt));
}

// Keys typed while a message stands are discarded: "qy" would otherwise end the run.
TEST_F(CommandLoopTest, KeysTypedDuringAPauseAreDiscarded) {
  const std::vector<std::vector<Entry>> kScripts = {
      {{'I', "0.99"}},                            // Z(in) message
      {{'I', "600"}, {'O', "150"}, {'L', "10"}},  // minimum-loss message
  };
  for (const auto& script : kScripts) {
    restart();
    enter_all(script);
    backend().type_during_pause({'q', 'y'});
    ASSERT_FALSE(run());
    EXPECT_EQ(pauses().size(), 1u);
    EXPECT_EQ(backend().keys_left(), 0u);
    EXPECT_TRUE(command_line_is(screen(), kCommandPrompt));
  }
}

TEST_F(CommandLoopTest, KeysTypedDuringTheVersionLineAreDiscarded) {
  keys({'V'});
  backend().type_during_pause({'q', 'y'});
  ASSERT_FALSE(run());
  EXPECT_EQ(backend().keys_left(), 0u);
}

TEST_F(CommandLoopTest, VersionLineShowsForThreeSeconds) {
  keys({'v'});
  ASSERT_FALSE(run());
  ASSERT_EQ(pauses().size(), 1u);
  EXPECT_EQ(pauses()[0].ms, 3000);
  EXPECT_TRUE(command_line_is(pauses()[0].screen, kVersionLine));
  EXPECT_EQ(bells(), 2);
  EXPECT_TRUE(command_line_is(screen(), kCommandPrompt));
}

// Keys typed right after the command key go into what it starts.
TEST_F(CommandLoopTest, TypedAheadKeysFeedTheEntryAndTheQuestion) {
  keys("I600\r");
  keys("qy");
  EXPECT_TRUE(run());
  EXPECT_EQ(pd.z1, 600.0);
}

// Any answer but yes goes back to the prompt without a bell.
TEST_F(CommandLoopTest, QuitAnsweredNoReturnsToThePrompt) {
  for (int answer : {int{'n'}, keys::kEnter, keys::kEsc}) {
    SCOPED_TRACE(answer);
    restart();
    keys({'q'});
    keys({answer});
    ASSERT_FALSE(run());
    const auto& shown = backend().shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(command_line_is(shown[1].screen, kQuitQuestion));
    EXPECT_EQ(shown[1].cursor_col, 44);
    EXPECT_EQ(bells(), 2);  // the start-up and the question
    EXPECT_TRUE(command_line_is(screen(), kCommandPrompt));
  }
}

// Each quit key asks; a yes in either case clears the screen and ends the run.
TEST_F(CommandLoopTest, QuitAnsweredYesEndsTheRun) {
  const std::vector<std::vector<int>> kScripts = {
      {'q', 'y'}, {'Q', 'Y'}, {keys::kEnter, 'y'}, {keys::kEsc, 'Y'}};
  for (const auto& script : kScripts) {
    SCOPED_TRACE(script[0]);
    restart();
    keys({script[0]});
    keys({script[1]});
    ASSERT_TRUE(run());
    ASSERT_EQ(backend().shown().size(), 2u);
    EXPECT_TRUE(command_line_is(backend().shown()[1].screen, kQuitQuestion));
    EXPECT_TRUE(blank_rows(screen(), 1, 25));
    EXPECT_EQ(platform::con().cursor_col(), 1);
    EXPECT_EQ(platform::con().cursor_row(), 1);
    EXPECT_EQ(bells(), 2);
  }
}

}  // namespace
}  // namespace veldran::headless
