// The information viewer as the user reaches it from the main screen: paging keys, bells at the
// ends, the footer, the cursor, and the main screen brought back on Esc.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "headless.h"
#include "info/pads_info.h"
#include "platform/console.h"
#include "platform/keys.h"

namespace veldran::headless {
namespace {

using platform::kNormal;

// Line `line` (from 1) of page `page` (from 1) of the information text, 80 characters.
std::string_view info_line(int page, int line) {
  return {pads_info + kInfoLines * kInfoLineBytes * (page - 1) + kInfoLineBytes * (line - 1),
          static_cast<std::size_t>(kInfoLineBytes - 1)};
}

// The footer of a page of seven: 0xB1 is the shade, 0x19 and 0x18 the down and up arrows.
std::string footer(int page) {
  return "[SCRN# " + std::to_string(page) +
         " of 7]\xB1PRESS:\xB1<ENTER>\xB1<\x19>\xB1<Pg Dn>\xB1<\x18>\xB1<Pg Up>"
         "\xB1\xB1+++ <Esc> to EXIT +++\xB1";
}

// Whether the screen shows page `page`: its 24 lines in normal video, the footer in reverse
// video over columns 1 to 77, and columns 78 to 80 blank in normal video.
::testing::AssertionResult page_shown(const Screen& s, int page) {
  for (int row = 1; row <= 24; ++row) {
    if (auto r = row_is(s, row, info_line(page, row)); !r) return r << " (page " << page << ")";
    if (auto a = attr_run(s, row, 1, 80, kNormal); !a) return a;
  }
  return command_line_is(s, footer(page));
}

// The viewer is on the screen when its footer is.
bool in_viewer(const Screen& s) {
  return s.row_text(25).starts_with("[SCRN# ");
}

// Marks the last cell of the footer at every wait of the viewer: a page drawn since the last
// wait has blanked it again, a key that drew nothing has left it.
constexpr int kMark = '*';
void mark_footer() {
  Screen& s = platform::con().screen();
  if (in_viewer(s)) s.at(80, 25).ch = kMark;
}

// One key in the viewer and what it must lead to.
struct Step {
  std::vector<int> key;
  int page;     // shown afterwards, from 1
  bool bell;    // rings
  bool redraw;  // draws a page
};

struct Script {
  const char* name;
  int open_key;
  std::vector<Step> steps;
};

const std::vector<int> kEnterKey = {keys::kEnter};
const std::vector<int> kDownKey = {keys::kExtended, keys::kDown};
const std::vector<int> kPgDnKey = {keys::kExtended, keys::kPgDn};
const std::vector<int> kUpKey = {keys::kExtended, keys::kUp};
const std::vector<int> kPgUpKey = {keys::kExtended, keys::kPgUp};
const std::vector<int> kHomeKey = {keys::kExtended, keys::kHome};
const std::vector<int> kEndKey = {keys::kExtended, keys::kEnd};

// Forward through all pages with one key, then once more past the end.
std::vector<Step> forward(const std::vector<int>& key) {
  std::vector<Step> steps;
  for (int page = 2; page <= 7; ++page) steps.push_back({key, page, false, true});
  steps.push_back({key, 7, true, false});
  return steps;
}

// From the last page back to the first with one key, then once more past the start.
std::vector<Step> back(const std::vector<int>& key) {
  std::vector<Step> steps = {{kEndKey, 7, false, true}};
  for (int page = 6; page >= 1; --page) steps.push_back({key, page, false, true});
  steps.push_back({key, 1, true, false});
  return steps;
}

const Script kScripts[] = {
    {"Enter", '?', forward(kEnterKey)},
    {"Down", '/', forward(kDownKey)},
    {"PgDn", '?', forward(kPgDnKey)},
    {"Up", '?', back(kUpKey)},
    {"PgUp", '/', back(kPgUpKey)},
    {"HomeEnd",
     '?',
     {{kHomeKey, 1, true, false},
      {kEndKey, 7, false, true},
      {kEndKey, 7, true, false},
      {kHomeKey, 1, false, true}}},
    {"Digits",
     '?',
     {{{'3'}, 3, false, true},
      {{'3'}, 3, false, true},
      {{'7'}, 7, false, true},
      {{'0'}, 7, false, false},
      {{'8'}, 7, false, false},
      {{'9'}, 7, false, false},
      {{'1'}, 1, false, true},
      {{keys::kExtended, '5'}, 5, false, true},    // an Alt key whose scan code is a digit's
      {{keys::kExtended, '1'}, 1, false, true}}},  // Alt+N
    {"UpperCaseLetters",
     '?',
     {{{'P'}, 2, false, true},  // as Down
      {{'Q'}, 3, false, true},  // as PgDn
      {{'H'}, 2, false, true},  // as Up
      {{'I'}, 1, false, true},  // as PgUp
      {{'I'}, 1, true, false},
      {{'O'}, 7, false, true},  // as End
      {{'O'}, 7, true, false},
      {{'G'}, 1, false, true},  // as Home
      {{'G'}, 1, true, false}}},
    // Keys that piled up while a page was drawn are dropped: one page per key read.
    {"HeldPgDn",
     '?',
     {{{keys::kExtended, keys::kPgDn, keys::kExtended, keys::kPgDn, keys::kExtended, keys::kPgDn},
       2,
       false,
       true},
      {kEnterKey, 3, false, true}}},
    {"LowerCaseLetters",
     '?',
     {{{'2'}, 2, false, true},
      {{'g'}, 2, false, false},
      {{'h'}, 2, false, false},
      {{'i'}, 2, false, false},
      {{'o'}, 2, false, false},
      {{'p'}, 2, false, false},
      {{'q'}, 2, false, false}}},
};

void PrintTo(const Script& c, std::ostream* os) {
  *os << c.name;
}

class PagerScriptTest : public Headless, public ::testing::WithParamInterface<Script> {};

TEST_P(PagerScriptTest, ShowsThePagesAndRingsAtTheEnds) {
  const Script& c = GetParam();
  backend().before_wait = mark_footer;
  keys({c.open_key});
  for (const Step& step : c.steps) keys(step.key);
  keys({keys::kEsc});
  ASSERT_FALSE(run());
  const auto& shown = backend().shown();
  // Waits: the prompt, the first page, one after each step, the prompt after Esc.
  ASSERT_EQ(shown.size(), c.steps.size() + 3);
  EXPECT_TRUE(page_shown(shown[1].screen, 1));
  for (std::size_t i = 0; i <= c.steps.size(); ++i) EXPECT_TRUE(shown[i + 1].cursor_hidden);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1));
    const Step& step = c.steps[i];
    Screen s = shown[i + 2].screen;
    EXPECT_EQ(s.at(80, 25).ch != kMark, step.redraw);
    s.at(80, 25).ch = ' ';
    EXPECT_TRUE(page_shown(s, step.page));
    EXPECT_EQ(shown[i + 2].bells - shown[i + 1].bells, step.bell ? 1 : 0);
  }
  EXPECT_FALSE(shown.back().cursor_hidden);
  EXPECT_FALSE(platform::con().cursor_shape().hidden());
  EXPECT_TRUE(command_line_is(screen(), kCommandPrompt));
  EXPECT_EQ(bells(), shown[shown.size() - 2].bells);  // Esc rings nothing
}

INSTANTIATE_TEST_SUITE_P(Keys, PagerScriptTest, ::testing::ValuesIn(kScripts), CaseName{});

using PagerTest = Headless;

TEST_F(PagerTest, FooterOfTheFirstAndTheLastPage) {
  keys({'?'});
  keys(kEndKey);
  ASSERT_FALSE(run());
  const auto& shown = backend().shown();
  ASSERT_EQ(shown.size(), 3u);
  const std::string kFirst =
      "[SCRN# 1 of 7]\xB1PRESS:\xB1<ENTER>\xB1<\x19>\xB1<Pg Dn>\xB1<\x18>\xB1<Pg Up>"
      "\xB1\xB1+++ <Esc> to EXIT +++\xB1";
  const std::string kLast =
      "[SCRN# 7 of 7]\xB1PRESS:\xB1<ENTER>\xB1<\x19>\xB1<Pg Dn>\xB1<\x18>\xB1<Pg Up>"
      "\xB1\xB1+++ <Esc> to EXIT +++\xB1";
  ASSERT_EQ(kFirst.size(), 77u);
  EXPECT_TRUE(command_line_is(shown[1].screen, kFirst));
  EXPECT_TRUE(command_line_is(shown[2].screen, kLast));
}

// Esc brings back the main screen as it was, cell for cell, results and fields included.
TEST_F(PagerTest, EscRestoresTheMainScreen) {
  enter_all(kDemoEntries);
  keys({'?'});
  keys(kPgDnKey);
  keys({'5'});
  keys({keys::kEsc});
  ASSERT_FALSE(run());
  const auto& shown = backend().shown();
  std::size_t first_page = 0;
  while (first_page < shown.size() && !in_viewer(shown[first_page].screen)) ++first_page;
  ASSERT_TRUE(first_page > 0 && first_page < shown.size());
  const Screen& before = shown[first_page - 1].screen;
  ASSERT_EQ(before.row_trimmed(14), "[EXACT]");
  EXPECT_EQ(before, screen());
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col)
      ASSERT_EQ(before.at(col, row), screen().at(col, row)) << "column " << col << " row " << row;
  EXPECT_FALSE(platform::con().cursor_shape().hidden());
}

TEST_F(PagerTest, SecondVisitStartsOnTheFirstPage) {
  keys({'?'});
  keys(kEndKey);
  keys({keys::kEsc});
  keys({'/'});
  ASSERT_FALSE(run());
  EXPECT_TRUE(page_shown(screen(), 1));
}

// The demonstration page shows what the program itself draws for the demonstration inputs.
TEST_F(PagerTest, DemoPageMatchesTheProgramsOwnScreen) {
  enter_all(kDemoEntries);
  ASSERT_FALSE(run());
  for (int row = 1; row <= 23; ++row) EXPECT_TRUE(row_is(screen(), row, info_line(4, row)));
  EXPECT_EQ(info_line(4, 24), padded("SELECT: Z<i>n, Z<o>ut, <L>oss & <T>ype, <S>ave_Scrn, <?> for "
                                     "Info, <Q>uit  < >"));
}

}  // namespace
}  // namespace veldran::headless
