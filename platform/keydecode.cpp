#include "platform/keydecode.h"

#include <cctype>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace veldran::platform {

namespace {

constexpr char kEscByte = '\x1b';
constexpr std::size_t kMouseReportBytes = 6;  // ESC [ M, button, column, row

// PC scan codes of the letters, for Alt+letter, which terminals send as Esc and the letter.
constexpr int kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

Decoded extended(std::size_t used, int scan) {
  return {used, {keys::kExtended, scan}};
}
Decoded plain(std::size_t used, int code) {
  return {used, {code}};
}
Decoded need_more() {
  return {};
}

// The PC keyboard's Alt codes of the editing keys.
constexpr int kAltEscScan = 1;
constexpr int kAltBackspaceScan = 14;
constexpr int kAltEnterScan = 28;
constexpr int kAltTabScan = 165;

// PC scan codes of the keys beside the letters and digits, for Alt with them: the key's
// unshifted character, then its scan code.
struct PunctuationKey {
  char unshifted;
  int scan;
};
constexpr PunctuationKey kPunctuationScan[] = {
    {'-', 130}, {'=', 131}, {'[', 26}, {']', 27}, {';', 39}, {'\'', 40},
    {'`', 41},  {'\\', 43}, {',', 51}, {'.', 52}, {'/', 53}, {' ', 57},
};
// The shifted characters of the US layout, each followed by the unshifted one of its key: Alt
// with Shift gives the same scan code as Alt alone.
constexpr std::string_view kShiftedPairs = "!1@2#3$4%5^6&7*8(9)0_-+={[}]:;\"'~`|\\<,>.?/";

// The scan code of Alt with the key whose code is `code`, as terminals send it: Esc, then the
// key. Keys that a PC keyboard gives no Alt code have none here either.
int alt_scan(int code) {
  if (code < 0 || code > 127) return keys::kUnknown;
  char c = static_cast<char>(code);
  if (std::isalpha(static_cast<unsigned char>(c)))
    return kLetterScan[std::tolower(static_cast<unsigned char>(c)) - 'a'];
  for (std::size_t i = 0; i + 1 < kShiftedPairs.size(); i += 2)
    if (kShiftedPairs[i] == c) c = kShiftedPairs[i + 1];
  if (c >= '1' && c <= '9') return 120 + (c - '1');  // Alt+1 is 120
  if (c == '0') return 129;
  for (const PunctuationKey& key : kPunctuationScan)
    if (key.unshifted == c) return key.scan;
  switch (code) {
    case keys::kEsc:
      return kAltEscScan;
    case keys::kBackspace:
      return kAltBackspaceScan;
    case keys::kTab:
      return kAltTabScan;
    case keys::kEnter:
      return kAltEnterScan;
    default:
      return keys::kUnknown;
  }
}

// The key of a complete CSI sequence, by its final byte and first parameter; modifiers such as
// Ctrl or Shift (";5" and the like) are dropped, so Ctrl+Up is Up.
int csi_scan(char final, int param) {
  switch (final) {
    case 'A':
      return keys::kUp;
    case 'B':
      return keys::kDown;
    case 'C':
      return keys::kRight;
    case 'D':
      return keys::kLeft;
    case 'H':
      return keys::kHome;
    case 'F':
      return keys::kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return keys::kF1 + (final - 'P');
    case '~':
      break;
    default:
      return keys::kUnknown;
  }
  switch (param) {
    case 1:
    case 7:
      return keys::kHome;
    case 2:
      return keys::kIns;
    case 3:
      return keys::kDel;
    case 4:
    case 8:
      return keys::kEnd;
    case 5:
      return keys::kPgUp;
    case 6:
      return keys::kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return keys::kF1 + (param - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return keys::kF1 + 5 + (param - 17);
    case 23:
      return keys::kF11;
    case 24:
      return keys::kF12;
    default:
      return keys::kUnknown;
  }
}

// ESC [ parameters intermediates final. `p` holds at least "ESC [".
Decoded decode_csi(std::string_view p, bool expired) {
  std::size_t i = 2;
  int param = 0;
  bool first = true;
  while (i < p.size() && p[i] >= 0x30 && p[i] <= 0x3F) {
    if (p[i] == ';') first = false;
    if (first && std::isdigit(static_cast<unsigned char>(p[i])) && param < 1000)
      param = param * 10 + (p[i] - '0');
    ++i;
  }
  while (i < p.size() && p[i] >= 0x20 && p[i] <= 0x2F) ++i;
  if (i < p.size() && p[i] >= 0x40 && p[i] <= 0x7E) return extended(i + 1, csi_scan(p[i], param));
  if (i < p.size() || expired) return extended(i, keys::kUnknown);  // broken off: drop it
  return need_more();
}

// ESC O and one byte: the cursor and function keys in application mode, and the keypad.
Decoded decode_ss3(std::string_view p) {
  const char c = p[2];
  if (c == 'M') return plain(3, keys::kEnter);
  if (c >= 'p' && c <= 'y') return plain(3, '0' + (c - 'p'));
  switch (c) {
    case 'j':
      return plain(3, '*');
    case 'k':
      return plain(3, '+');
    case 'l':
      return plain(3, ',');
    case 'm':
      return plain(3, '-');
    case 'n':
      return plain(3, '.');
    case 'o':
      return plain(3, '/');
    case 'X':
      return plain(3, '=');
    default:
      return extended(3, csi_scan(c, 1));
  }
}

Decoded decode_from(std::string_view pending, bool expired, const std::vector<KeySequence>& table,
                    bool inside_alt);

// Alt with a key, as terminals send it: Esc, then the key's own bytes. Alt with a cursor or
// function key is that key, as with Ctrl or Shift; Alt with a character is the PC keyboard's
// extended key for it. Inside such a key a second Esc is the key itself, Esc, so that a run of
// Esc bytes is taken two at a time.
Decoded decode_alt(std::string_view p, bool expired, const std::vector<KeySequence>& table,
                   bool inside_alt) {
  if (inside_alt && p[1] == kEscByte) return plain(1, keys::kEsc);
  const Decoded key = decode_from(p.substr(1), expired, table, true);
  if (key.used == 0) return need_more();
  if (key.codes.size() == 2) return extended(1 + key.used, key.codes[1]);
  return extended(1 + key.used, alt_scan(key.codes.front()));
}

Decoded decode_escape(std::string_view p, bool expired, const std::vector<KeySequence>& table,
                      bool inside_alt) {
  if (p.size() == 1) return expired ? plain(1, keys::kEsc) : need_more();
  const unsigned char second = static_cast<unsigned char>(p[1]);
  if (second == '[') {
    if (p.size() == 2) return expired ? extended(2, alt_scan('[')) : need_more();
    // The Linux console's F1 to F5: ESC [ [ A to E.
    if (p[2] == '[') {
      if (p.size() == 3) return expired ? extended(3, keys::kUnknown) : need_more();
      const char c = p[3];
      return extended(4, c >= 'A' && c <= 'E' ? keys::kF1 + (c - 'A') : keys::kUnknown);
    }
    // An old-style (X10) mouse report: ESC [ M and exactly three bytes, any values. Dropped.
    if (p[2] == 'M') {
      if (p.size() >= kMouseReportBytes) return extended(kMouseReportBytes, keys::kUnknown);
      return expired ? extended(p.size(), keys::kUnknown) : need_more();
    }
    return decode_csi(p, expired);
  }
  if (second == 'O') {
    if (p.size() == 2) return expired ? extended(2, alt_scan('O')) : need_more();
    return decode_ss3(p);
  }
  return decode_alt(p, expired, table, inside_alt);
}

// A UTF-8 character from a terminal in a UTF-8 locale: its code page 437 byte if it has one.
Decoded decode_utf8(std::string_view p, bool expired) {
  const unsigned char lead = static_cast<unsigned char>(p[0]);
  const std::size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (len == 1 || lead > 0xF4) return plain(1, lead);
  char32_t ch = lead & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i) {
    if (i >= p.size()) return expired ? plain(i, 0xFE) : need_more();
    const unsigned char next = static_cast<unsigned char>(p[i]);
    if ((next & 0xC0) != 0x80) return plain(i, 0xFE);
    ch = (ch << 6) | (next & 0x3F);
  }
  const int byte = unicode_to_cp437(ch);
  return plain(len, byte >= 0 ? byte : 0xFE);
}

Decoded decode_from(std::string_view pending, bool expired, const std::vector<KeySequence>& table,
                    bool inside_alt) {
  if (pending.empty()) return need_more();
  const unsigned char first = static_cast<unsigned char>(pending[0]);

  if (first == kEscByte) {
    // The terminal's own sequences first: the longest complete one, unless a longer one may
    // still be arriving.
    std::size_t best = 0;
    int scan = 0;
    bool longer_possible = false;
    for (const KeySequence& seq : table) {
      if (seq.bytes.empty()) continue;
      if (pending.substr(0, seq.bytes.size()) == seq.bytes) {
        if (seq.bytes.size() > best) {
          best = seq.bytes.size();
          scan = seq.scan;
        }
      } else if (seq.bytes.size() > pending.size() &&
                 std::string_view(seq.bytes).substr(0, pending.size()) == pending) {
        longer_possible = true;
      }
    }
    if (longer_possible && !expired) return need_more();
    if (best > 0) return extended(best, scan);
    return decode_escape(pending, expired, table, inside_alt);
  }
  // Ctrl+Space (or Ctrl+@) sends a NUL byte; as a lone 0 it would swallow the next key as a
  // scan code, so it is the whole extended key it is on a PC keyboard.
  if (first == 0) return extended(1, keys::kCtrlAt);
  if (first == 127 || first == keys::kBackspace) return plain(1, keys::kBackspace);
  // Enter sends CR, the terminal's translation to LF being off; LF itself is Ctrl-J, a control
  // key like the others.
  if (first == '\r') return plain(1, keys::kEnter);
  if (first >= 0x80) return decode_utf8(pending, expired);
  return plain(1, first);
}

}  // namespace

Decoded decode_key(std::string_view pending, bool expired, const std::vector<KeySequence>& table) {
  return decode_from(pending, expired, table, false);
}

}  // namespace veldran::platform
