// The information text: seven pages of 24 lines. The pages are written below as plain string
// literals, one per screen row, without the trailing blanks; the fixed-width table that the
// viewer reads is built from them at compile time.
#include "info/pads_info.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "info/screen_art.h"

namespace veldran {
namespace {

// With 81 bytes per line this is 80 columns; the remaining byte is the zero that ends the line.
constexpr std::size_t kTextWidth = kInfoLineBytes - 1;  // visible characters per line

// One page, one literal per screen row. The pages below are declared without a size; the
// pointers in kPages only accept arrays of exactly kInfoLines lines (or, for the two pages that
// start with the top rows of the main screen, exactly the lines below those), so a page with a
// line too many or too few does not compile.
using Page = std::string_view[kInfoLines];
using PageBelowTop = std::string_view[kInfoLines - art::kTopRowCount];

// A page as the viewer shows it: the main screen's top rows first, or not, then its own lines.
struct PageText {
  // Set by the constructor that the array's length selects: a pointer to a full page gives false,
  // a pointer to the shorter kind gives true. The list in kPages therefore needs no flag of its
  // own. The span only refers to the literals' array, which must outlive it, as the constants at
  // namespace scope do.
  bool starts_with_top;
  std::span<const std::string_view> lines;
  constexpr PageText(const Page* page) : starts_with_top(false), lines(*page) {}
  constexpr PageText(const PageBelowTop* page) : starts_with_top(true), lines(*page) {}
};

// clang-format off
constexpr std::string_view kIntroPage[] = {
    "",
    "",
    "Most of a broadcast engineer's working day goes into connecting equipment that",
    "somebody else designed. One plant may hold gear from several technological",
    "ages side by side: vacuum-tube consoles and line amplifiers, transistor and",
    "integrated-circuit equipment, and the newest digital processors. Each",
    "generation brought its own ideas of the proper source and load impedances and",
    "of the proper operating level, so an output and the input it has to feed",
    "often agree on neither. The resistive pad is still one of the best ways to",
    "join such equipment. A few resistors, correctly chosen, match the impedances",
    "at both ends and drop the level by exactly the amount wanted; they are linear",
    "and stable and need no power. This program designs such pads: give it the two",
    "impedances and the loss, and it returns the resistor values for six common",
    "pad configurations, three unbalanced and three balanced.",
    "",
};

// An empty literal is a blank row, not a gap to tidy away. Removing one changes the array's
// length, and its pointer then fits neither PageText constructor.
constexpr std::string_view kAboutPage[] = {
    "ABOUT THE PROGRAM:",
    "The program uses the standard textbook formulas for attenuators and impedance",
    "matching networks. It designs three unbalanced pads, the T, the PI and the L,",
    "and their balanced counterparts, the H, the O and the U. For every pad it",
    "gives two sets of resistor values. The EXACT values are what the formulas",
    "yield; use them for critical work, such as measurement or laboratory pads",
    "built from resistors of 1 % tolerance or better. The STD values are the",
    "nearest EIA standard values; use them for everyday work with 5 % or 10 %",
    "resistors. They still give a close impedance match and very nearly the",
    "desired loss.",
    "",
    "Resistors with the exact values from the formulas are hard to come by. They",
    "have to be made to order, or made up from series and parallel",
    "combinations of stock parts, and either way the cost and the effort add up.",
    "The standard values are what the distributors actually sell: resistors made",
    "in fixed steps within each decade, at tolerances of 5, 10 or 20 percent.",
    "Choosing them costs a little accuracy. The impedance match is less exact and",
    "the loss differs slightly from the value asked for, but in most installations",
    "the difference is too small to matter.",
    "",
    "Everything happens on one screen, and all data is typed on the command line.",
    "The resistor values are recalculated the moment enough data is on the screen,",
    "so it is quick and easy to try one combination after another.",
    "",
};

// The ranges and command letters on this page are plain text, tied to no constant here, so a
// change to the program's limits or commands has to be repeated by hand. The closing line
// announces the demo screen, which is why kDemoPage must stay directly after this page in kPages.
constexpr std::string_view kUsingPage[] = {
    "USING IT:",
    "Select an item by pressing its letter, then type its value on the command line",
    "and press Enter. Values are held to realistic ranges, so that they neither",
    "overrun the formulas nor overflow the fields on the screen. Enter Z(in) first:",
    "Z(out) may equal Z(in) but not exceed it. Each pad is drawn with its input on",
    "the left and its output on the right. Most of the pads are symmetrical, but",
    "some of the formulas are not, so build each pad the way round it is drawn.",
    "Between two unequal impedances a minimum pad loss applies: the smallest loss",
    "that a pad matched at both ends can have. It is shown as soon as both",
    "impedances are entered, and the desired loss must be greater than it.",
    "",
    "DATA/COMMAND DEFINITIONS --",
    "",
    "SELECT: Z<i>n ---------- Input IMPEDANCE  <from 1.0 to 10000 ohms>",
    "        Z<o>ut --------- Output IMPEDANCE <from 1.0 to 10000 ohms>",
    "        <L>oss --------- Attenuation LOSS <from 0.5 to 60 dB>",
    "        <T>ype --------- Select between a VOLTAGE/CURRENT or a POWER/DBM pad",
    "        <S>ave_Scrn ---- Saves the screen as a text file on disk",
    "        <?> for Info --- Read this information",
    "        <Q>uit --------- PRESS Q or Esc to QUIT to DOS",
    "",
    "",
    "Demo screen follows:",
    "",
};

// The main screen as it looks after the inputs Z(in) 600, TYPE Power/dBm, LOSS 10 and
// Z(out) 600. The prompt of the live screen's row 25 stands on the last line here.
constexpr std::string_view kDemoPage[] = {
    "    +++ Z(in) >= Z(out) +++      MINIMUM PAD LOSS:   0.00",
    "",
    "Z(in): 600.0          TYPE: Power/dBm        LOSS:  10.00     Z(out): 600.0",
    "",
    "[EXACT]",
    "R1 =     311.7      1155.0       410.3       155.8      1155.0         0.0",
    "R2 =     311.7      1155.0       277.5       155.8      1155.0         0.0",
    "R3 =     421.6       853.8         0.0       421.6       426.9         0.0",
    "",
    "[STD]",
    "R1 =     300.0      1200.0       430.0       160.0      1200.0         0.0",
    "R2 =     300.0      1200.0       270.0       160.0      1200.0         0.0",
    "R3 =     430.0       820.0         0.0       430.0       430.0         0.0",
    "",
    "SELECT: Z<i>n, Z<o>ut, <L>oss & <T>ype, <S>ave_Scrn, <?> for Info, <Q>uit  < >",
};

// All 24 rows are taken, with a single blank one after the first paragraph. Added text has to
// displace or shorten something else on the page, or move to another page.
constexpr std::string_view kBackgroundPage[] = {
    "An audio pad, or attenuator, is a network of resistors that introduces a fixed",
    "loss into a signal path, either to match the impedances of the equipment on",
    "its two sides or to bring one signal level down to another.",
    "",
    "In any audio chain the aim is the best signal-to-noise ratio, the most",
    "headroom and the least distortion that the equipment allows. Every unit has a",
    "noise floor below which the program is lost and an overload point above which",
    "it distorts; the range between the two is all there is to work with, and a",
    "well-placed pad helps to make the most of it. Two rules of thumb serve in",
    "most cases. First, keep the signal at its lowest point in the chain at least",
    "10 dB above the input level of the system, so that the noise of the stages",
    "that follow stays well below the program. Second, set the maximum levels so",
    "that every piece of equipment in the chain reaches overload at the same time.",
    "If one unit clips long before the others, its headroom limits the whole",
    "chain; if another never comes near its overload point, the signal through it",
    "runs closer to its noise floor than it needs to. A pad between two units lets",
    "the level be set where both of them work best.",
    "Pads also join equipment of different vintages. A tube amplifier built for a",
    "600 ohm line, a modern console with a low source impedance and a bridging",
    "input of 10,000 ohms may all have to work together. Most equipment performs",
    "as designed only when it is terminated with the source and load impedances",
    "it was designed for: output transformers, filters and equalizers in",
    "particular change their frequency response when they are loaded wrongly. A",
    "matching pad gives each unit the termination it expects.",
};

// The 40 dB given here is advice on building a pad, not an input limit: the page on using the
// program allows a loss up to 60 dB.
constexpr std::string_view kApplyingPage[] = {
    "All of the pads except the L pad work in both directions, provided each end",
    "is terminated in the impedance it was designed for. Build a loss of more than",
    "40 dB as two or more sections in series rather than as a single pad. Above",
    "about 3,000 Hz the stray capacity of the wiring and the parts can make a pad",
    "frequency selective, so keep the capacity between the input, the output and",
    "ground small, or balance it out.",
    "",
    "Use balanced pads (H, O and U) where the signal level is low and the",
    "connections are long, since a balanced circuit rejects the hum and noise",
    "picked up on the way. Unbalanced pads (T, PI and L) are suited to places",
    "where the level is high and the connections are short, as inside a rack.",
    "",
    "Each type has its own uses. The T pad and its balanced form, the H pad, suit",
    "matching between unequal impedances. The PI and O pads are the usual choice",
    "for balanced telephone-line circuits. The U pad serves as a bridging",
    "attenuator and as a match from a very high to a very low impedance. The L pad",
    "suits places where only the input needs to be matched, such as volume",
    "controls. How far the standard values stray from the exact ones depends on",
    "the type of pad, the loss and the impedances. For example, if the shunt arm",
    "of a T pad is 10 % above its exact value, the actual loss falls by about 5 %",
    "and the impedance rises by about 2 to 3 %. Compare the STD results with the",
    "EXACT ones before building, and where the difference matters, use the exact",
    "values with close-tolerance resistors, or try another pad type or loss that",
    "rounds more kindly.",
};

// The blank rows at the end fill the page to its 24 lines. Leading blanks inside a literal count
// as text and set the column where the words begin; only trailing blanks may be left out, because
// the table builder adds them.
constexpr std::string_view kReadingPage[] = {
    "MORE INFORMATION:",
    "Technical publications written for broadcast engineers have become scarce,",
    "but public and university libraries carry many books on audio, and most",
    "general works on sound engineering deal with attenuators and impedance",
    "matching. A good one to start with is the",
    "    HANDBOOK FOR SOUND ENGINEERS, edited by Glen M. Ballou,",
    "a broad reference on acoustics, electronics, transducers and sound systems",
    "that also treats attenuators and the matching of impedances in some depth.",
    "Look for its most recent edition.",
    "",
    "Articles on pads and attenuators have appeared in the trade magazines over",
    "the years, but they are scattered and hard to track down. If you need more",
    "help, have found a fault, or have an idea that would make the program more",
    "useful, please write to the authors through the project's issue tracker; we",
    "will be glad to hear from you.",
    "",
    "",
    "                                #####                               VDT 12/31/26",
    "",
    "",
    "",
    "",
    "",
    "",
};
// clang-format on

constexpr PageText kPages[] = {&kIntroPage,      &kAboutPage,    &kUsingPage,  &kDemoPage,
                               &kBackgroundPage, &kApplyingPage, &kReadingPage};
// kPages takes its length from its list, while the table's size comes from kInfoPages. This ties
// the two together: with a page too few, the end of the table would stay zero and show as empty
// rows.
static_assert(std::size(kPages) == kInfoPages);

// A line fits its screen row if it is no wider than the row and holds only printable ASCII;
// anything else would break the viewer's one-line-per-row layout.
constexpr bool fits_row(std::string_view line) {
  // A line of exactly 80 characters passes and one of 81 fails.
  if (line.size() > kTextWidth) return false;
  for (char c : line) {
    // Space to tilde is 0x20 to 0x7E. A zero byte would end the row early, and a tab or line end
    // has no fixed width of one column. Bytes from 0x80 up are refused whether char is signed or
    // not: they are either below the space or above the tilde.
    if (c < ' ' || c > '~') return false;
  }
  return true;
}

// Walks the lines that the pages themselves supply. The rows taken from art::kTopRows are not part
// of this check.
constexpr bool all_lines_fit() {
  for (const PageText& page : kPages) {
    for (std::string_view line : page.lines) {
      if (!fits_row(line)) return false;
    }
  }
  return true;
}
// This has to be settled at compile time because build_table does not complain about a long line:
// its loop stops at column 80 and would drop the rest of the text.
static_assert(all_lines_fit(), "an information line is wider than 80 columns or not printable");

// The whole text as fixed 81-byte lines: the text, blanks up to column 80, a zero byte.
struct InfoTable {
  // Seven pages of 24 lines of 81 bytes make 13608 bytes in one flat run, without gaps between
  // pages. Line r of page p, both from 0, starts at (24 * p + r) * 81, so the demo page, index 3,
  // starts at byte 5832. The viewer does the same sum with its own constants, and the two must
  // change together.
  char bytes[kInfoPages * kInfoLines * kInfoLineBytes];
};

// Being consteval, this runs only in the compiler. A write outside the array is then a compile
// error instead of damaged memory, and the program carries just the finished table.
consteval InfoTable build_table() {
  InfoTable table{};
  // The start of the next line to write. The lambda holds it by reference, so its position carries
  // on from the top rows to a page's own lines and from one page to the next.
  std::size_t at = 0;
  const auto put_line = [&table, &at](std::string_view line) {
    for (std::size_t col = 0; col < kTextWidth; ++col) {
      // The size test comes first so that a short line is never read past its end. "ABOUT THE
      // PROGRAM:" has 18 characters: columns 0 to 17 take the text and columns 18 to 79 take
      // blanks.
      table.bytes[at + col] = col < line.size() ? line[col] : ' ';
    }
    // The zero at offset 80 lets the viewer pass the address of any line on as an ordinary C
    // string, without copying it out first.
    table.bytes[at + kTextWidth] = '\0';
    at += kInfoLineBytes;
  };
  for (const PageText& page : kPages) {
    // The top rows must go in before the page's own lines. The intro page has 15 lines of its own
    // below 9 top rows, 24 together. If the sum were different, every later page would start at
    // the wrong byte, since the viewer finds pages by multiplication alone.
    if (page.starts_with_top)
      for (std::string_view line : art::kTopRows) put_line(line);
    for (std::string_view line : page.lines) put_line(line);
  }
  // All pages being full, the position has now reached 13608, the end of the array, and no byte is
  // left unwritten.
  return table;
}

// The table has static storage for the whole run, which the reference below depends on.
constexpr InfoTable kTable = build_table();

}  // namespace

// A reference to the whole array, not a pointer, so its size stays part of the type and sizeof
// gives the full table. It copies nothing and makes the table, itself private to this file,
// reachable from others. Where a const char* is wanted, as by the viewer's help, it converts to
// the address of the first byte.
const char (&pads_info)[kInfoPages * kInfoLines * kInfoLineBytes] = kTable.bytes;

}  // namespace veldran
