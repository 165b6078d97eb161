// Value lists and ranges of a sweep, and the order of its combinations.
#include "padcalc/input/sweep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using padcalc::SweepAxis;
using padcalc::ValueList;

// A text that fails to parse is recorded as a failure along with its error, but the caller goes on
// with an empty list, since EXPECT_TRUE doesn't end the test.
ValueList parse(const std::string& text) {
  std::string error;
  const auto list = padcalc::parse_value_list(text, error);
  EXPECT_TRUE(list.has_value()) << text << ": " << error;
  return list.value_or(ValueList{});
}

// Copies the list out through size() and operator[], so one comparison with a vector checks the
// count, the order and every indexed value.
std::vector<double> values(const ValueList& list) {
  std::vector<double> v;
  for (std::size_t i = 0; i < list.size(); ++i) v.push_back(list[i]);
  return v;
}

TEST(SweepValues, ListsAndRangesGiveTheirDecimalValues) {
  struct Case {
    const char* text;
    std::vector<double> expected;
  };
  const Case kCases[] = {
      {"3,6,10,20", {3, 6, 10, 20}},
      {"600", {600}},
      {"4,-10", {4, -10}},
      {"0.1:0.3:0.1", {0.1, 0.2, 0.3}},  // a running sum would miss 0.3
      {"1:2:0.3", {1, 1.3, 1.6, 1.9}},
      {"0:1:0.1", {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1}},
      {"5:3:-1", {5, 4, 3}},
      {"2:2:1", {2}},
      {"1e1:3e1:1e1", {10, 20, 30}},
  };
  // The doubles are compared exactly, so a range value must be the very double its decimal literal
  // gives. A stop off the grid is not added: 1:2:0.3 ends at 1.9, as the next step, 2.2, would
  // pass 2.
  for (const Case& c : kCases) EXPECT_EQ(values(parse(c.text)), c.expected) << c.text;

  const ValueList losses = parse("0.5:60:0.5");
  ASSERT_EQ(losses.size(), 120u);
  // Multiples of 0.5 are exact in binary, so exact equality is fair here; the count is (60 - 0.5)
  // / 0.5 + 1 = 120.
  for (std::size_t i = 0; i < losses.size(); ++i) EXPECT_EQ(losses[i], 0.5 * double(i + 1));
  EXPECT_EQ(losses.min(), 0.5);
  EXPECT_EQ(losses.max(), 60.0);
  EXPECT_EQ(parse("1:40:1").size(), 40u);
  EXPECT_EQ(parse("10,3,6").min(), 3.0);
  EXPECT_EQ(parse("1:10:3").max(), 10.0);  // 1, 4, 7, 10
}

TEST(SweepValues, BadListsSayWhy) {
  struct Case {
    const char* text;
    const char* error;
  };
  // 1e400 overflows a double, and its step is refused even in 10:10, where start and stop
  // coincide. Control bytes must come back escaped in the message. The \x9b literal is split
  // because a hex escape would otherwise take in the following 1.
  const Case kCases[] = {
      {"3,,6", "needs numbers, not \"3,,6\""},
      {"3,x", "needs numbers, not \"3,x\""},
      {"1:2", "needs a range START:STOP:STEP of numbers, not \"1:2\""},
      {"1:x:1", "needs a range START:STOP:STEP of numbers, not \"1:x:1\""},
      {"1:2:3:4", "needs a range START:STOP:STEP of numbers, not \"1:2:3:4\""},
      {"1:2:0", "range 1:2:0 never reaches its stop from its start"},
      {"2:1:1", "range 2:1:1 never reaches its stop from its start"},
      {"0:1e9:1e-3", "takes at most 10000000 values"},
      {"10:10:1e400", "range 10:10:1e400 has an infinite step"},
      {"10:20:-1e400", "range 10:20:-1e400 has an infinite step"},
      {"1,\x1b[2J", "needs numbers, not \"1,\\x1b[2J\""},
      {"1:\r:1", "needs a range START:STOP:STEP of numbers, not \"1:\\r:1\""},
      {"2:1:\x9b"
       "1",
       "needs a range START:STOP:STEP of numbers, not \"2:1:\\x9b1\""},
  };
  for (const Case& c : kCases) {
    std::string error;
    EXPECT_FALSE(padcalc::parse_value_list(c.text, error).has_value()) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  // A lone number is not a value list here, though parse_value_list accepts one such as "600".
  EXPECT_TRUE(padcalc::is_value_list("1:2:1"));
  EXPECT_TRUE(padcalc::is_value_list("1,2"));
  EXPECT_FALSE(padcalc::is_value_list("-1.5e3"));
}

// Z(in) varies slowest, the level fastest; an absent level takes no place.
TEST(Sweep, EveryCombinationInNestingOrder) {
  // The empty level counts as a factor of one, not zero: 2 * 1 * 3 = 6 combinations.
  padcalc::Sweep sweep({parse("600,300"), ValueList(150), parse("20,30,40"), ValueList{}});
  ASSERT_EQ(sweep.size(), 6u);
  const std::vector<std::array<double, 2>> expected = {{600, 20}, {600, 30}, {600, 40},
                                                       {300, 20}, {300, 30}, {300, 40}};
  for (std::uint64_t i = 0; i < sweep.size(); ++i) {
    const padcalc::SweepPoint p = sweep[i];
    EXPECT_EQ(p[0], expected[i][0]);
    EXPECT_EQ(p[1], 150.0);
    EXPECT_EQ(p[2], expected[i][1]);
  }
  EXPECT_FALSE(sweep.loss_alone());

  // Index 1 is loss 10 with level 4; index 2 has moved on to loss 20 with level 0.
  padcalc::Sweep with_level({ValueList(600), ValueList(600), parse("10,20"), parse("0,4")});
  EXPECT_EQ(with_level[1][3], 4.0);
  EXPECT_EQ(with_level[2][2], 20.0);
  EXPECT_FALSE(with_level.loss_alone());
  // A level of one value still leaves the loss as the only axis that varies.
  EXPECT_TRUE(
      padcalc::Sweep({ValueList(600), ValueList(600), parse("1:40:1"), ValueList(0)}).loss_alone());

  const ValueList huge = parse("1:9999999:1");
  // 9999999 * 1000 is past 32 bits, so the size must be counted in a wider type.
  EXPECT_EQ(padcalc::Sweep({huge, parse("1:1000:1"), ValueList(1), ValueList{}}).size(),
            9999999000u);
  // Too many combinations give size 0, although the product, about 1e14, would fit in 64 bits.
  EXPECT_EQ(padcalc::Sweep({huge, huge, ValueList(1), ValueList{}}).size(), 0u);
}

}  // namespace
