#include "tests/support/program_driver.h"

#include <stdlib.h>  // mkdtemp

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/main_screen.h"
#include "engine/pad_design.h"
#include "engine/pads.h"
#include "info/pads_info.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "platform/scripted.h"
#include "tests/support/screen_map.h"
#include "tests/support/scripted_run.h"

namespace veldran::fuzzing {
namespace {

namespace map = testing_support::screen_map;

// What one table entry does with the byte stream.
enum class Kind : std::uint8_t {
  kKeys,         // the entry's one or two codes (two for an extended key)
  kRaw,          // the next byte as any code a terminal can deliver
  kSave,         // S, then one of a few file names picked by the next byte, then Enter
  kEntry,        // a whole data entry picked by the next byte: I, O, L or T, a value, Enter
  kAhead,        // the next keystroke joins the previous batch (typed ahead)
  kDuringPause,  // the next keystroke is typed during the next pause
};

struct TableEntry {
  int weight;
  Kind kind;
  int codes[2];
  int count;
};

// Single key and extended key entries.
constexpr TableEntry key(int weight, int code) {
  return {weight, Kind::kKeys, {code, 0}, 1};
}
constexpr TableEntry ext(int weight, int scan) {
  return {weight, Kind::kKeys, {keys::kExtended, scan}, 2};
}
constexpr TableEntry special(int weight, Kind kind) {
  return {weight, kind, {0, 0}, 0};
}

constexpr TableEntry kTable[] = {
    // Digits and the rest of a number, with the letters that strtod also reads.
    key(5, '0'), key(5, '1'), key(4, '2'), key(3, '3'), key(3, '4'), key(4, '5'), key(4, '6'),
    key(3, '7'), key(3, '8'), key(3, '9'), key(5, '.'), key(1, '-'), key(1, '+'), key(2, 'e'),
    key(1, 'x'), key(1, 'n'), key(1, 'a'), key(1, 'f'), key(2, ' '),
    // Commands, answers and the pad types.
    key(1, 'I'), key(1, 'i'), key(1, 'O'), key(1, 'o'), key(1, 'L'), key(1, 'l'), key(2, 'T'),
    key(1, 't'), key(2, '?'), key(1, '/'), key(1, 'V'), key(1, 'v'), key(1, 'Q'), key(1, 'q'),
    key(2, 'Y'), key(1, 'y'), key(2, 'N'), key(3, 'P'), key(1, 'p'), key(1, 'E'), key(1, 'G'),
    key(1, 'H'),
    // Line and control keys.
    key(10, keys::kEnter), key(5, keys::kEsc), key(4, keys::kBackspace), key(1, keys::kTab),
    key(1, 7),
    // Extended keys: the pager's, others, an unknown sequence and scan codes in the digit range.
    ext(3, keys::kUp), ext(3, keys::kDown), ext(3, keys::kPgUp), ext(4, keys::kPgDn),
    ext(2, keys::kHome), ext(2, keys::kEnd), ext(1, keys::kLeft), ext(1, keys::kRight),
    ext(1, keys::kDel), ext(1, keys::kF1), ext(1, keys::kUnknown), ext(1, '1'), ext(1, 120),
    special(1, Kind::kSave), special(12, Kind::kEntry), special(5, Kind::kRaw),
    special(4, Kind::kAhead), special(4, Kind::kDuringPause)};

// The table entry of each byte value, spread by weight.
const TableEntry& entry_of(std::uint8_t byte) {
  static const std::array<std::uint8_t, 256> index = [] {
    int total = 0;
    for (const TableEntry& e : kTable) total += e.weight;
    std::array<std::uint8_t, 256> out{};
    std::size_t i = 0;
    int upto = kTable[0].weight;
    for (int b = 0; b < 256; ++b) {
      while (b * total >= upto * 256) upto += kTable[++i].weight;
      out[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(i);
    }
    return out;
  }();
  return kTable[index[byte]];
}

// Any code a terminal can deliver as one key: 1 to 255. S and s are left out: only the save
// entry copies the screen, to a harmless name.
int raw_code(std::uint8_t byte) {
  int code = byte == 0 ? 1 : byte;
  if (code == 'S' || code == 's') code = 'x';
  return code;
}

// A whole data entry, typed in one go: one of I, O and L with a value near a limit or a typical
// one, text that converts oddly, or T with a pad type. Random keys alone seldom make a design
// complete enough for the result table.
std::vector<int> entry_keys(std::uint8_t pick) {
  static constexpr const char* kValues[] = {
      "600",      "150", "50",    "75",   "10000", "1",     "0.99",     "10000.01",
      "0.5",      "60",  "60.01", "0.49", "3",     "20",    "11.44",    "1e3",
      "600 ohms", "abc", "nan",   "inf",  "-5",    "0x258", "6.0221e2", "9999.99"};
  static constexpr const char* kTypes[] = {"P", "E", "p", "x"};
  static constexpr char kKeys[] = {'I', 'O', 'L', 'T'};
  const char key = kKeys[pick % 4];
  const char* text = key == 'T' ? kTypes[(pick / 4) % 4] : kValues[(pick / 4) % std::size(kValues)];
  std::vector<int> out{key};
  for (const char* p = text; *p != '\0'; ++p) out.push_back(static_cast<unsigned char>(*p));
  out.push_back(keys::kEnter);
  return out;
}

// The file names the save entry types, all inside `dir` (at most 17 characters) or harmless:
// the null device and a file (both copies succeed), a missing directory and the directory itself
// (the open fails), a name too long for the field (the keys past the 24th ring), the full device
// (every write fails), and the ways of entering nothing. Without a `dir` the names inside it
// become Esc.
std::vector<int> save_keys(std::uint8_t pick, const std::string& dir) {
  std::vector<int> out{'S'};
  const auto text = [&out](std::string_view s) {
    for (char c : s) out.push_back(static_cast<unsigned char>(c));
  };
  // The two copies that succeed are the rarest: each writes the screen a byte at a time.
  pick %= 16;
  if (pick >= 9) pick = 2 + pick % 7;
  if (pick >= 1 && pick <= 4 && dir.empty()) pick = 7;
  switch (pick) {
    case 0:
      text("/dev/null");
      break;
    case 1:
      text(dir + "/c");
      break;
    case 2:
      text(dir + "/no/x");
      break;
    case 3:
      text(dir);
      break;
    case 4:
      text(dir + "/bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
      break;
    case 5:
      text("/dev/full");
      break;
    case 6:
      text(" lead");
      break;
    case 7:
      out.push_back(keys::kEsc);
      return out;
    default:
      break;  // Enter on an empty field
  }
  out.push_back(keys::kEnter);
  return out;
}

}  // namespace

std::string make_scratch_dir() {
  for (const char* base : {"/dev/shm/vfXXXXXX", "/tmp/vfXXXXXX"}) {
    std::string name = base;
    if (mkdtemp(name.data()) != nullptr) return name;
  }
  return "";
}

std::deque<Batch> batches_from_bytes(const std::uint8_t* data, std::size_t size,
                                     const std::string& dir, std::size_t max_keys) {
  std::deque<Batch> out;
  std::size_t total = 0;
  bool ahead = false;
  bool during_pause = false;
  for (std::size_t i = 0; i < size && total < max_keys; ++i) {
    const TableEntry& e = entry_of(data[i]);
    std::vector<int> codes;
    switch (e.kind) {
      case Kind::kKeys:
        codes.assign(e.codes, e.codes + e.count);
        break;
      case Kind::kRaw:
        if (++i < size) codes.push_back(raw_code(data[i]));
        break;
      case Kind::kSave:
        if (++i < size) codes = save_keys(data[i], dir);
        break;
      case Kind::kEntry:
        if (++i < size) codes = entry_keys(data[i]);
        break;
      case Kind::kAhead:
        ahead = true;
        continue;
      case Kind::kDuringPause:
        during_pause = true;
        continue;
    }
    if (codes.empty()) continue;
    total += codes.size();
    if (ahead && !out.empty()) {
      out.back().keys.insert(out.back().keys.end(), codes.begin(), codes.end());
    } else {
      out.push_back({std::move(codes), during_pause});
    }
    ahead = false;
    during_pause = false;
  }
  return out;
}

namespace {

// The command line at the command prompt, all 80 columns.
constexpr std::string_view kPromptRow =
    "SELECT: Z<i>n, Z<o>ut, <L>oss & <T>ype, <S>ave Scrn, <?> for Info, <Q>uit < >   ";
// A failed write of the screen copy leaves this on the first cell it could not copy, (1, 1).
constexpr std::string_view kDeviceError = "!! FILE/DEVICE ERROR !! ";

// Read access to a screen's cells for the checks: plain byte loops, cheap enough to run at
// every step under the sanitizers.
class Cells {
 public:
  static_assert(sizeof(platform::Cell) == 2, "a cell is its character byte and attribute byte");
  explicit Cells(const platform::Screen& s)
      : bytes_(reinterpret_cast<const std::uint8_t*>(&s.at(1, 1))) {}
  std::uint8_t ch(int col, int row) const { return bytes_[index(col, row)]; }
  std::uint8_t attr(int col, int row) const { return bytes_[index(col, row) + 1]; }
  // Whether rows `first` to `last` are the same as in `other`, characters and attributes.
  bool same_rows(const Cells& other, int first, int last) const {
    return std::memcmp(bytes_ + index(1, first), other.bytes_ + index(1, first),
                       static_cast<std::size_t>((last - first + 1) * platform::kCols * 2)) == 0;
  }
  // The first cell of rows `first` to `last` whose attribute differs from `other`'s, counted
  // from 0 at column 1 of row 1; -1 when there is none.
  int attr_diff(const Cells& other, int first, int last) const {
    for (int i = index(1, first); i < index(1, last + 1); i += 2)
      if (bytes_[i + 1] != other.bytes_[i + 1]) return i / 2;
    return -1;
  }
  // The characters of `width` cells of a row from column `col`.
  std::string text(int row, int col = 1, int width = platform::kCols) const {
    std::string out(static_cast<std::size_t>(width), ' ');
    for (int i = 0; i < width; ++i)
      out[static_cast<std::size_t>(i)] = static_cast<char>(ch(col + i, row));
    return out;
  }
  // A whole row without its trailing blanks.
  std::string trimmed(int row) const {
    std::string out = text(row);
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
  }
  bool blank(int row) const {
    for (int col = 1; col <= platform::kCols; ++col)
      if (ch(col, row) != ' ') return false;
    return true;
  }

 private:
  static int index(int col, int row) { return ((row - 1) * platform::kCols + (col - 1)) * 2; }
  const std::uint8_t* bytes_;
};

// The scripted back end, fed with the batches, checking the program's state whenever the
// program shows the screen. The first violation found is kept; `abort_on_violation` stops at once.
class CheckedBackend : public platform::ScriptedBackend {
 public:
  CheckedBackend(std::deque<fuzzing::Batch> script, bool abort_on_violation)
      : abort_(abort_on_violation) {
    record_screens(false);
    for (fuzzing::Batch& batch : script) {
      if (batch.during_pause) {
        type_during_pause(std::move(batch.keys));
      } else {
        type(std::move(batch.keys));
      }
    }
  }

  void present(const platform::Console& con) override { check(con); }
  void pause(int ms) override {
    if (pauses().size() > keys_delivered())
      fail("more pauses than keys: the program runs on by itself");
    ScriptedBackend::pause(ms);
  }

  // After the run: `returned` tells whether run_veldran came back, which only a confirmed quit
  // may do, leaving a blank screen with the cursor home.
  void finish(const platform::Console& con, bool returned) {
    if (!returned) return;
    bool yes = false;
    for (int code : last_batch()) yes = yes || code == 'y' || code == 'Y';
    if (!yes) fail("the run ended without a yes to the quit question");
    const Cells s(con.screen());
    for (int row = 1; row <= platform::kRows; ++row)
      for (int col = 1; col <= platform::kCols; ++col)
        if (s.ch(col, row) != ' ' || s.attr(col, row) != platform::kNormal)
          return fail(where("the screen is not blank after the quit", col, row));
    if (con.cursor_col() != 1 || con.cursor_row() != 1) fail("the cursor is not home after quit");
  }

  const std::string& violation() const { return violation_; }
  std::size_t prompts() const { return prompts_; }
  std::size_t pager_pages() const { return pager_pages_; }
  std::size_t tables() const { return tables_; }

 private:
  static std::string where(const char* what, int col, int row) {
    char text[128];
    std::snprintf(text, sizeof text, "%s (column %d, row %d)", what, col, row);
    return text;
  }

  void fail(const std::string& what) {
    if (!violation_.empty()) return;
    violation_ = what;
    if (abort_) {
      std::fprintf(stderr, "invariant violated: %s\n", what.c_str());
      std::abort();
    }
  }

  void check(const platform::Console& con) {
    check_values();
    if (con.text_attr() != platform::kNormal) fail("the current attribute is not normal");
    const platform::Window w = con.window();
    if (w.left != 1 || w.top != 1 || w.right != platform::kCols || w.bottom != platform::kRows)
      fail("the output window is not the whole screen");
    const Cells s(con.screen());
    for (int col = 1; col <= platform::kCols; ++col) {
      const std::uint8_t a = s.attr(col, platform::kRows);
      if (a != platform::kNormal && a != platform::kReverse)
        return fail(where("an attribute other than normal or reverse", col, platform::kRows));
    }
    if (s.text(platform::kRows, 1, 7) == "[SCRN# ") return check_pager(con, s);

    if (!have_start_) {
      // The first screen shown is the start-up screen, at the first prompt.
      start_ = con.screen();
      have_start_ = true;
      for (int row = 1; row < platform::kRows; ++row)
        for (int col = 1; col <= platform::kCols; ++col)
          if (s.attr(col, row) != platform::kNormal && s.attr(col, row) != platform::kReverse)
            return fail(where("an attribute other than normal or reverse", col, row));
    }
    const Cells start(start_);
    if (!s.same_rows(start, 1, 9)) check_fixed_rows(s, start);
    // Outside the pager nothing changes the attributes of rows 1 to 24.
    if (const int i = s.attr_diff(start, 10, platform::kRows - 1); i >= 0)
      return fail(where("an attribute differs from the start-up screen", i % platform::kCols + 1,
                        i / platform::kCols + 1));
    if (con.cursor_col() == 76 && con.cursor_row() == platform::kRows &&
        s.text(platform::kRows) == kPromptRow)
      check_prompt(con, s);
  }

  // The inputs stay within their limits and finite; z1 is never below z2.
  void check_values() {
    const PadDesign& d = pd;
    if (!std::isfinite(d.z1) || !std::isfinite(d.z2) || !std::isfinite(d.loss) ||
        !std::isfinite(d.db))
      return fail("an input is not finite");
    const auto impedance_ok = [](double z) { return z == 0.0 || (z >= 1.0 && z <= 10000.0); };
    if (!impedance_ok(d.z1)) fail("z1 out of its range");
    if (!impedance_ok(d.z2)) fail("z2 out of its range");
    if (d.z1 != 0.0 && d.z2 != 0.0 && d.z1 < d.z2) fail("z1 below z2");
    if (d.loss != 0.0 && (d.loss < 0.5 || d.loss > 60.0)) fail("loss out of its range");
    if (d.db != 10.0 && d.db != 20.0) fail("db neither 10 nor 20");
  }

  // Rows 1 to 9 show the start-up screen, except where a failed screen copy left its message.
  void check_fixed_rows(const Cells& s, const Cells& start) {
    for (int row = 1; row <= 9; ++row)
      for (int col = 1; col <= platform::kCols; ++col) {
        if (s.ch(col, row) == start.ch(col, row) && s.attr(col, row) == start.attr(col, row))
          continue;
        const bool message = row == 1 && col <= static_cast<int>(kDeviceError.size()) &&
                             s.attr(col, row) == start.attr(col, row) &&
                             s.ch(col, row) == kDeviceError[static_cast<std::size_t>(col - 1)];
        if (!message) return fail(where("rows 1 to 9 differ from the start-up screen", col, row));
      }
  }

  // At the command prompt: nothing typed ahead survived, the cursor shows, the prompt is in
  // reverse video, the fields show the stored values, and the result area is either blank or
  // the table of the stored values.
  void check_prompt(const platform::Console& con, const Cells& s) {
    ++prompts_;
    if (keys_arrived() != 0) fail("keys typed ahead were not discarded before the prompt");
    if (con.cursor_shape().hidden()) fail("the cursor is hidden at the prompt");
    for (int col = 1; col <= platform::kCols; ++col)
      if (s.attr(col, platform::kRows) != (col <= 77 ? platform::kReverse : platform::kNormal))
        return fail(where("the prompt's attributes are wrong", col, platform::kRows));
    const PadDesign& d = pd;
    expect_field(s, map::kZin, d.z1 == 0.0 ? "         " : impedance_text(d.z1), "Z(in)");
    expect_field(s, map::kZout, d.z2 == 0.0 ? "         " : impedance_text(d.z2), "Z(out)");
    expect_field(s, map::kLoss, d.loss == 0.0 ? "      " : loss_text(d.loss), "LOSS");
    expect_field(s, map::kType, d.db == 10.0 ? "Power/dBm   " : "Volt/Current", "TYPE");
    for (int row : {11, 13, 23, 24})
      if (!s.blank(row)) fail(where("a row that stays blank is not", 1, row));
    check_results(s);
  }

  static std::string impedance_text(double z_ohms) {
    char text[64];
    std::snprintf(text, sizeof text, "%-9.1f", z_ohms);
    return text;
  }
  static std::string loss_text(double loss_db) {
    char text[64];
    std::snprintf(text, sizeof text, "%6.2f", loss_db);
    return text;
  }

  void expect_field(const Cells& s, const map::Field& field, const std::string& want,
                    const char* name) {
    const std::string got = s.text(field.row, field.col, field.width);
    if (got != want)
      fail(std::string("the ") + name + " field shows \"" + got + "\", not \"" + want +
           "\" for the stored value");
  }

  // Whether v is 0 or an E24 value: a mantissa of the series times a power of ten from 1 up.
  static bool is_e24(double v) {
    if (v == 0.0) return true;
    for (double decade = 1.0; decade < 1e9; decade *= 10.0)
      for (double m : ohms)
        if (std::fabs(v - m * decade) <= 1e-9 * v) return true;
    return false;
  }

  // Whether a table row is its label ("R1 = ") and six values of one decimal, blank-separated.
  static bool six_values(std::string_view row) {
    int values = 0;
    std::size_t i = 5;
    while (i < row.size()) {
      while (i < row.size() && row[i] == ' ') ++i;
      const std::size_t start = i;
      while (i < row.size() && row[i] != ' ') ++i;
      const std::string_view value = row.substr(start, i - start);
      const std::size_t point = value.find('.');
      if (point == 0 || point == std::string_view::npos || point + 2 != value.size() ||
          value.find_first_not_of("0123456789.") != std::string_view::npos ||
          value.find('.', point + 1) != std::string_view::npos)
        return false;
      ++values;
    }
    return values == kPadCount;
  }

  // Rows 14 to 22: blank, or both blocks with the standard block showing the stored values, all
  // of the E24 series.
  void check_results(const Cells& s) {
    bool blank = true;
    for (int row = map::kFirstResultRow; row <= map::kLastResultRow && blank; ++row)
      blank = s.blank(row);
    if (blank) return;
    const PadDesign& d = pd;
    if (d.z1 == 0.0 || d.z2 == 0.0 || d.loss == 0.0)
      return fail("results shown for a lacking input");
    if (s.trimmed(14) != "[EXACT]" || s.trimmed(19) != "[STD]" || !s.blank(18))
      return fail("the result area is neither blank nor a table");
    for (int r = 0; r < 3; ++r) {
      char want[128];
      const auto& v = kPadValues[r];
      std::snprintf(want, sizeof want, "R%d = %9.1f   %9.1f   %9.1f   %9.1f   %9.1f   %9.1f", r + 1,
                    d.*v[0], d.*v[1], d.*v[2], d.*v[3], d.*v[4], d.*v[5]);
      // A value may print wider than its nine columns, and its row grows, but a shown row always
      // fits on its own screen row, with nothing of a longer row printed earlier behind it.
      if (std::strlen(want) >= platform::kCols || s.trimmed(20 + r) != want)
        return fail(where("the standard block does not show the stored values", 1, 20 + r));
      if (s.text(15 + r, 1, 5) != std::string_view(want, 5) || !six_values(s.trimmed(15 + r)))
        return fail(where("the exact block's row is not its label and six values", 1, 15 + r));
      for (double PadDesign::*value : v)
        if (!is_e24(d.*value))
          return fail(where("a standard value is not of the E24 series", 1, 20 + r));
    }
    ++tables_;
  }

  // A pager page: the footer names a page from 1 to 7, rows 1 to 24 hold its text in normal
  // video, the footer is in reverse video up to column 77, the cursor is hidden.
  void check_pager(const platform::Console& con, const Cells& s) {
    ++pager_pages_;
    const int n = s.ch(8, platform::kRows) - '0';
    if (n < 1 || n > kInfoPages) return fail("the pager footer names no page");
    for (int row = 1; row <= kInfoLines; ++row) {
      const char* line =
          pads_info + kInfoLines * kInfoLineBytes * (n - 1) + kInfoLineBytes * (row - 1);
      for (int col = 1; col <= platform::kCols; ++col) {
        if (s.ch(col, row) != static_cast<std::uint8_t>(line[col - 1]))
          return fail(where("the pager shows other text than its page", col, row));
        if (s.attr(col, row) != platform::kNormal)
          return fail(where("the pager's text is not in normal video", col, row));
      }
    }
    for (int col = 1; col <= platform::kCols; ++col)
      if (s.attr(col, platform::kRows) != (col <= 77 ? platform::kReverse : platform::kNormal))
        return fail(where("the pager footer's attributes are wrong", col, platform::kRows));
    if (!con.cursor_shape().hidden()) fail("the cursor shows in the pager");
  }

  std::size_t prompts_ = 0;
  std::size_t pager_pages_ = 0;
  std::size_t tables_ = 0;
  bool abort_;
  bool have_start_ = false;
  platform::Screen start_;
  std::string violation_;
};

}  // namespace

RunResult run_program(std::deque<Batch> script, bool abort_on_violation) {
  CheckedBackend backend(std::move(script), abort_on_violation);
  support::ScriptedRun run(backend);
  const bool returned = run.run();
  backend.finish(run.console(), returned);
  return {backend.violation(), backend.keys_delivered(), backend.prompts(), backend.pager_pages(),
          backend.tables()};
}

}  // namespace veldran::fuzzing
