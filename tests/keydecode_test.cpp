// Terminal byte sequences to the program's key codes, by the decoder's built-in rules alone (no
// terminfo table), and with a terminal's own table in front of them.
#include "platform/keydecode.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/test_names.h"

namespace veldran::platform {
namespace {

const std::vector<KeySequence> kNoTable;

struct Case {
  const char* name;
  std::string bytes;
  bool expired;
  std::size_t used;  // 0: wait for more
  std::vector<int> codes;
};

// Listed by its own words, not by its bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

const Case kCases[] = {
    // Cursor keys, both the normal and the application forms.
    {"up csi", "\x1b[A", false, 3, {0, 72}},
    {"up ss3", "\x1bOA", false, 3, {0, 72}},
    {"down", "\x1b[B", false, 3, {0, 80}},
    {"right", "\x1bOC", false, 3, {0, 77}},
    {"left", "\x1b[D", false, 3, {0, 75}},
    {"ctrl up", "\x1b[1;5A", false, 6, {0, 72}},
    {"page up", "\x1b[5~", false, 4, {0, 73}},
    {"page down", "\x1b[6~", false, 4, {0, 81}},
    {"insert", "\x1b[2~", false, 4, {0, 82}},
    {"delete", "\x1b[3~", false, 4, {0, 83}},
    // Home and End in every common form.
    {"home vt", "\x1b[1~", false, 4, {0, 71}},
    {"home rxvt", "\x1b[7~", false, 4, {0, 71}},
    {"home xterm", "\x1b[H", false, 3, {0, 71}},
    {"home app", "\x1bOH", false, 3, {0, 71}},
    {"end vt", "\x1b[4~", false, 4, {0, 79}},
    {"end rxvt", "\x1b[8~", false, 4, {0, 79}},
    {"end xterm", "\x1b[F", false, 3, {0, 79}},
    {"end app", "\x1bOF", false, 3, {0, 79}},
    // Function keys.
    {"f1 ss3", "\x1bOP", false, 3, {0, 59}},
    {"f4 ss3", "\x1bOS", false, 3, {0, 62}},
    {"f1 vt", "\x1b[11~", false, 5, {0, 59}},
    {"f5", "\x1b[15~", false, 5, {0, 63}},
    {"f6", "\x1b[17~", false, 5, {0, 64}},
    {"f10", "\x1b[21~", false, 5, {0, 68}},
    {"f11", "\x1b[23~", false, 5, {0, 133}},
    {"f12", "\x1b[24~", false, 5, {0, 134}},
    {"f1 linux", "\x1b[[A", false, 4, {0, 59}},
    {"f5 linux", "\x1b[[E", false, 4, {0, 63}},
    // Editing keys and plain characters.
    {"backspace del", "\x7f", false, 1, {8}},
    {"backspace ctrl h", "\x08", false, 1, {8}},
    {"enter cr", "\r", false, 1, {13}},
    {"ctrl j is a control key", "\n", false, 1, {10}},
    {"keypad enter", "\x1bOM", false, 3, {13}},
    {"keypad digit", "\x1bOq", false, 3, {'1'}},
    {"letter", "a", false, 1, {'a'}},
    {"tab", "\t", false, 1, {9}},
    {"ctrl space", std::string("\0", 1), false, 1, {0, 3}},
    // Esc alone, and Esc with a letter (Alt).
    {"lone esc waits", "\x1b", false, 0, {}},
    {"lone esc after the delay", "\x1b", true, 1, {27}},
    {"alt n", "\x1bn", false, 2, {0, 49}},
    {"alt N", "\x1bN", false, 2, {0, 49}},
    {"alt q", "\x1bq", false, 2, {0, 16}},
    {"alt 1", "\x1b\x31", false, 2, {0, 120}},
    {"alt o after the delay", "\x1bO", true, 2, {0, 24}},
    // Alt with any other key is one extended key too: the PC keyboard's scan code where it has
    // one (a shifted character takes its key's), else the key without a meaning.
    {"alt comma", "\x1b,", false, 2, {0, 51}},
    {"alt period", "\x1b.", false, 2, {0, 52}},
    {"alt slash", "\x1b/", false, 2, {0, 53}},
    {"alt semicolon", "\x1b;", false, 2, {0, 39}},
    {"alt quote", "\x1b'", false, 2, {0, 40}},
    {"alt backquote", "\x1b`", false, 2, {0, 41}},
    {"alt backslash", "\x1b\\", false, 2, {0, 43}},
    {"alt right bracket", "\x1b]", false, 2, {0, 27}},
    {"alt minus", "\x1b-", false, 2, {0, 130}},
    {"alt equals", "\x1b=", false, 2, {0, 131}},
    {"alt space", "\x1b ", false, 2, {0, 57}},
    {"alt star", "\x1b*", false, 2, {0, 127}},
    {"alt question mark", "\x1b?", false, 2, {0, 53}},
    {"alt colon", "\x1b:", false, 2, {0, 39}},
    {"alt exclamation mark", "\x1b!", false, 2, {0, 120}},
    {"alt right brace", "\x1b}", false, 2, {0, 27}},
    {"alt left bracket waits", "\x1b[", false, 0, {}},
    {"alt left bracket after the delay", "\x1b[", true, 2, {0, 26}},
    {"alt enter", "\x1b\r", false, 2, {0, 28}},
    {"alt backspace", "\x1b\x7f", false, 2, {0, 14}},
    {"alt tab", "\x1b\t", false, 2, {0, 165}},
    {"alt ctrl j", "\x1b\n", false, 2, {0, 0}},
    {"alt e acute", "\x1b\xc3\xa9", false, 3, {0, 0}},
    {"alt e acute waits", "\x1b\xc3", false, 0, {}},
    {"esc esc waits", "\x1b\x1b", false, 0, {}},
    {"alt esc", "\x1b\x1b", true, 2, {0, 1}},
    {"alt up rxvt", "\x1b\x1b[A", false, 4, {0, 72}},
    {"esc esc esc", "\x1b\x1b\x1b", false, 2, {0, 1}},
    // Sequences that are not complete yet, or not known.
    {"csi waits", "\x1b[", false, 0, {}},
    {"csi number waits", "\x1b[1", false, 0, {}},
    {"broken csi after the delay", "\x1b[1", true, 3, {0, 0}},
    {"unknown csi", "\x1b[200~", false, 6, {0, 0}},
    {"only the first key", "\x1b[Ax", false, 3, {0, 72}},
    // Mouse reports, old style (three raw bytes, any values) and SGR: dropped whole.
    {"x10 mouse", "\x1b[M #!x", false, 6, {0, 0}},
    {"x10 mouse high bytes", "\x1b[M\xff\x1b\x7f", false, 6, {0, 0}},
    {"x10 mouse waits", "\x1b[M #", false, 0, {}},
    {"x10 mouse cut short", "\x1b[M #", true, 5, {0, 0}},
    {"sgr mouse", "\x1b[<0;12;5M", false, 10, {0, 0}},
    // UTF-8 from a terminal in a UTF-8 locale.
    {"utf8 shade", "\xe2\x96\x92", false, 3, {0xB1}},
    {"utf8 e acute", "\xc3\xa9", false, 2, {0x82}},
    {"utf8 waits", "\xe2\x96", false, 0, {}},
    {"utf8 without a code page byte", "\xe2\x82\xac", false, 3, {0xFE}},
};

class KeyDecodeTest : public ::testing::TestWithParam<Case> {};

TEST_P(KeyDecodeTest, Decodes) {
  const Case& c = GetParam();
  const Decoded d = decode_key(c.bytes, c.expired, kNoTable);
  EXPECT_EQ(d.used, c.used);
  EXPECT_EQ(d.codes, c.codes);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyDecodeTest, ::testing::ValuesIn(kCases), [](const auto& p) {
  return veldran::testing_support::case_name(p.param.name);
});

// The terminal's own sequences win over the generic rules, even where they clash.
TEST(KeyDecode, TerminalTableTakesPrecedence) {
  const std::vector<KeySequence> table = {{"\x1b[Z", 15}};  // e.g. Shift-Tab named by terminfo
  EXPECT_EQ(decode_key("\x1b[Z", false, table).codes, (std::vector<int>{0, 15}));
  EXPECT_EQ(decode_key("\x1b[Z", false, kNoTable).codes, (std::vector<int>{0, 0}));
  // A table entry that a longer one extends waits for the rest; the rules alone do not.
  const std::vector<KeySequence> nested = {{"\x1bO", 24}, {"\x1bOw", 67}};
  EXPECT_EQ(decode_key("\x1bO", false, nested).used, 0u);
  EXPECT_EQ(decode_key("\x1bOw", false, nested).codes, (std::vector<int>{0, 67}));
}

// A whole stream decodes key by key, as the terminal back end feeds it.
TEST(KeyDecode, StreamOfMixedKeys) {
  std::string pending = "i600\x7f\r\x1b[6~\x1b[M !!\x1bOB\x1b";
  std::vector<int> codes;
  while (!pending.empty()) {
    Decoded d = decode_key(pending, false, kNoTable);
    if (d.used == 0) d = decode_key(pending, true, kNoTable);
    ASSERT_GT(d.used, 0u);
    pending.erase(0, d.used);
    codes.insert(codes.end(), d.codes.begin(), d.codes.end());
  }
  EXPECT_EQ(codes, (std::vector<int>{'i', '6', '0', '0', 8, 13, 0, 81, 0, 0, 0, 80, 27}));
}

}  // namespace
}  // namespace veldran::platform
