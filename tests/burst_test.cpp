// Input faster than the program reads it: a thousand keys typed ahead in one batch. Line entry
// keeps what fits and rings for the rest; a message pause and the pager discard what piled up.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/veldran.h"
#include "headless.h"
#include "info/pads_info.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "test_names.h"
#include "tests/support/screen_map.h"

namespace veldran {
namespace {

using headless::cells;
using headless::command_line_is;
using headless::Headless;
using headless::kCommandPrompt;

constexpr int kBurst = 1000;

// A parameterized case's test name, from its `name`.
struct CaseName {
  template <class Info>
  std::string operator()(const Info& i) const {
    return testing_support::case_name(i.param.name);
  }
};

// The codes of a text.
std::vector<int> codes(const std::string& text) {
  return std::vector<int>(text.begin(), text.end());
}

// `head` followed by `fill` up to kBurst characters in all.
std::string burst_of(const std::string& head, char fill) {
  std::string text = head;
  text.resize(kBurst, fill);
  return text;
}

namespace map = testing_support::screen_map;

struct EntryBurst {
  const char* name;
  char key;
  std::string typed;  // kBurst characters; the first ten count
  double PadDesign::*value;
  double want;
  int field_col;
  const char* field;  // what the field shows afterwards
  int pauses;         // 1 when the value is refused
};

// Listed by its own words, not by its bytes.
void PrintTo(const EntryBurst& c, std::ostream* os) {
  *os << c.name;
}

class EntryBurstTest : public Headless, public ::testing::WithParamInterface<EntryBurst> {};

const EntryBurst kEntryBursts[] = {
    {"Zin accepted", 'I', burst_of("0000000600", '7'), &PadDesign::z1, 600.0, map::kZin.col,
     "600.0    ", 0},
    {"Zin refused", 'I', burst_of("1234567890", '5'), &PadDesign::z1, 0.0, map::kZin.col,
     "         ", 1},
    {"loss accepted", 'L', burst_of("0000012.50", '9'), &PadDesign::loss, 12.5, map::kLoss.col,
     " 12.50", 0},
    {"loss refused", 'L', burst_of("0000000061", '1'), &PadDesign::loss, 0.0, map::kLoss.col,
     "      ", 1},
};

// The command key, the thousand characters and Enter in one batch: the entry takes ten, each of
// the other 990 rings, and the ten are taken or refused by the value's limits.
TEST_P(EntryBurstTest, KeepsTenCharactersAndRingsForTheRest) {
  const EntryBurst& c = GetParam();
  std::vector<int> batch = {c.key};
  const std::vector<int> typed = codes(c.typed);
  batch.insert(batch.end(), typed.begin(), typed.end());
  batch.push_back(keys::kEnter);
  keys(batch);
  EXPECT_FALSE(run());

  EXPECT_EQ(pd.*c.value, c.want);
  EXPECT_EQ(cells(screen(), 12, c.field_col, static_cast<int>(std::string(c.field).size())),
            c.field);
  // The start-up bell, one for each character past the tenth, one for a refusal.
  EXPECT_EQ(bells(), 1 + (kBurst - 10) + c.pauses);
  EXPECT_EQ(static_cast<int>(pauses().size()), c.pauses);
  EXPECT_TRUE(command_line_is(screen(), kCommandPrompt));
  EXPECT_EQ(backend().keys_left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Burst, EntryBurstTest, ::testing::ValuesIn(kEntryBursts), CaseName{});

class Burst : public Headless {};

// While the line is still open, the echo shows the ten characters and nothing after them.
TEST_F(Burst, EchoStopsAtTheTenthCharacter) {
  std::vector<int> batch = {'I'};
  const std::vector<int> typed = codes(burst_of("1234567890", '4'));
  batch.insert(batch.end(), typed.begin(), typed.end());
  keys(batch);
  EXPECT_FALSE(run());
  EXPECT_TRUE(
      headless::row_is(screen(), platform::kRows, "ENTER INPUT IMPEDANCE <ohms>: 1234567890"));
  EXPECT_EQ(bells(), 1 + kBurst - 10);
}

struct PauseBurst {
  const char* name;
  std::vector<headless::Entry> before;  // accepted entries that set up the case
  headless::Entry command;              // the entry that leads to the pause (text "" for a key)
  int pause_ms;
  double z1;  // Z(in) afterwards
};

// Listed by its own words, not by its bytes.
void PrintTo(const PauseBurst& c, std::ostream* os) {
  *os << c.name;
}

class PauseBurstTest : public Headless, public ::testing::WithParamInterface<PauseBurst> {};

const PauseBurst kPauseBursts[] = {
    {"version line", {}, {'V', ""}, 3000, 0.0},
    {"Zin refused", {}, {'I', "20000"}, 4000, 0.0},
    {"loss below the minimum", {{'I', "600"}, {'O', "150"}}, {'L', "5"}, 3000, 600.0},
};

// A thousand keys typed during the pause, among them whole entries and a quit with its yes, are
// all thrown away: the prompt that follows finds no key, and none of them took effect.
TEST_P(PauseBurstTest, IsDiscardedEntirely) {
  const PauseBurst& c = GetParam();
  enter_all(c.before);
  if (*c.command.text != '\0') {
    enter(c.command);
  } else {
    keys({c.command.key});
  }
  std::string burst;
  while (burst.size() < kBurst) burst += "qyI9\r";
  burst.resize(kBurst);
  backend().type_during_pause(codes(burst));

  EXPECT_FALSE(run()) << "a quit typed during the pause was obeyed";
  ASSERT_EQ(pauses().size(), 1u);
  EXPECT_EQ(pauses()[0].ms, c.pause_ms);
  EXPECT_EQ(backend().keys_left(), 0u);
  EXPECT_EQ(pd.z1, c.z1);
  // The pause, then one prompt that waits: nothing ran in between.
  const auto& shown = backend().shown();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[shown.size() - 2].screen, pauses()[0].screen);
  EXPECT_TRUE(command_line_is(shown.back().screen, kCommandPrompt));
  EXPECT_EQ(shown.back().bells, shown[shown.size() - 2].bells);
}

INSTANTIATE_TEST_SUITE_P(Burst, PauseBurstTest, ::testing::ValuesIn(kPauseBursts), CaseName{});

struct PagerBurst {
  const char* name;
  std::vector<int> next;  // the codes of one next-page key
};

// Listed by its own words, not by its bytes.
void PrintTo(const PagerBurst& c, std::ostream* os) {
  *os << c.name;
}

class PagerBurstTest : public Headless, public ::testing::WithParamInterface<PagerBurst> {};

const PagerBurst kPagerBursts[] = {
    {"PgDn", {keys::kExtended, keys::kPgDn}},
    {"Down", {keys::kExtended, keys::kDown}},
    {"Enter", {keys::kEnter}},
};

// In the pager a thousand presses of a next-page key typed ahead, Esc last, advance one page:
// the viewer discards what waits before each key it reads, the Esc included.
TEST_P(PagerBurstTest, AdvancesOnePage) {
  const std::vector<int>& next = GetParam().next;
  keys("?");
  std::vector<int> batch;
  for (int i = 0; i < kBurst; ++i) batch.insert(batch.end(), next.begin(), next.end());
  batch.push_back(keys::kEsc);
  keys(batch);
  EXPECT_FALSE(run());

  EXPECT_TRUE(screen().row_text(platform::kRows).starts_with("[SCRN# 2 of 7]"))
      << screen().row_text(platform::kRows);
  for (int row = 1; row <= kInfoLines; ++row)
    EXPECT_EQ(screen().row_text(row),
              std::string(pads_info + kInfoLines * kInfoLineBytes + kInfoLineBytes * (row - 1),
                          platform::kCols));
  EXPECT_EQ(bells(), 1) << "a press past the last page rang";
  EXPECT_EQ(backend().keys_left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Burst, PagerBurstTest, ::testing::ValuesIn(kPagerBursts), CaseName{});

}  // namespace
}  // namespace veldran
