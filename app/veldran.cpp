#include "app/veldran.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "console/console.h"
#include "engine/calc_pads.h"
#include "info/helpmsg.h"
#include "info/pads_info.h"
#include "platform/console.h"

namespace veldran {

PadDesign pd;

const char kVersionLine[] = "VELDRAN.C01 Copyright 2026 veldran authors  Edit DT: 9/20/92";

namespace {

using platform::con;

// Rows 1 to 10 and row 12 of the main screen, 80 columns each.
constexpr const char* kTemplate[] = {
    "VELDRAN.C01       +++ AUDIO FREQUENCY PADS & ATTENUATORS +++        VELDRAN TEAM",
    "                                                                                ",
    "   <----------- UNBALANCED ----------->  <----------  BALANCED  ----------->    ",
    "      < T >       < PI >      < L >        < H >       < O >       < U >        ",
    "   *-R1-+-R2-*  *-+-R3-+-*  *---R1-+--*  *-R1-+-R2-* *-+-R3-+-*  *---R1-+--*    ",
    "        |         |    |           |          |        |    |           |       ",
    " Z(in)  R3        R1  R2          R2          R3       R1  R2          R2 Z(out)",
    "        |         |    |           |          |        |    |           |       ",
    "   *----+----*  *-+----+-*  *------+--*  *-R1-+-R2-* *-+-R3-+-*  *---R3-+--*    ",
    "    +++ Z(in) >= Z(out) +++      MINIMUM PAD LOSS:                              ",
};
constexpr const char kStatusLine[] =
    "Z(in):                TYPE:                  LOSS:            Z(out):           ";

constexpr const char kCommandPrompt[] =
    "SELECT: Z<i>n, Z<o>ut, <L>oss & <T>ype, <S>ave Scrn, <?> for Info, <Q>uit < >\b\b";
constexpr const char kQuitPrompt[] = "DO YOU REALLY WANT TO QUIT <Y>es or <N>o? < >\b\b";
constexpr const char kTypePrompt[] = "ENTER PAD/ATTENUATOR TYPE <E, I, or P>:";

constexpr int kLastInfoPage = kInfoPages - 1;

// One of the three numeric inputs: where it goes, how it shows and when it is refused.
struct NumberItem {
  const char* prompt;
  double PadDesign::*value;
  int col;
  const char* format;
  const char* blanks;  // as wide as the field
  const char* message[2];
  int pause_ms;
  bool (*refused)(const PadDesign&);
};

// Ranges are closed; a value that is not a number at all (strtod reads "nan") is refused too.
bool zin_refused(const PadDesign& d) {
  return std::isnan(d.z1) || d.z1 < 1.0 || d.z1 > 10000.0 || d.z1 < d.z2;
}
bool zout_refused(const PadDesign& d) {
  return std::isnan(d.z2) || d.z2 < 1.0 || d.z2 > 10000.0 || d.z2 > d.z1;
}
bool loss_refused(const PadDesign& d) {
  return std::isnan(d.loss) || d.loss < 0.5 || d.loss > 60.0;
}

const NumberItem kZin = {
    "ENTER INPUT IMPEDANCE <ohms>:",
    &PadDesign::z1,
    8,
    "%-9.1f",
    "         ",
    {"** Z(in) must be GREATER THAN 1.0, ", "LESS THAN 10000, and GREATER THAN Z(out) **"},
    4000,
    zin_refused};
const NumberItem kZout = {
    "ENTER OUTPUT IMPEDANCE <ohms>:",
    &PadDesign::z2,
    71,
    "%-9.1f",
    "         ",
    {"** Z(out) must be GREATER THAN 1.0, ", "LESS THAN 10000, and LESS THAN Z(in) **"},
    3000,
    zout_refused};
const NumberItem kLoss = {"ENTER LOSS/ATTENUATION <dBs>:",
                          &PadDesign::loss,
                          52,
                          "%6.2f",
                          "      ",
                          {"** LOSS must be GREATER THAN 0.5 dB ", "and LESS THAN 60.0 dB **"},
                          3000,
                          loss_refused};

// Prompts on the command line; one normal blank then separates the prompt from the answer.
void prompt_for(const char* prompt) {
  clr_cmd_line();
  rev_printf(prompt);
  con().std_write(" ");
}

void enter_number(const NumberItem& item, char* inputs) {
  prompt_for(item.prompt);
  get_kybrd(inputs, 10);
  if (inputs[0] == ' ') {
    beep();
    return;
  }
  pd.*item.value = std::strtod(inputs, nullptr);
  con().go_to(item.col, 12);
  if (!item.refused(pd)) {
    con().std_printf(item.format, pd.*item.value);
    calc_pads();
    return;
  }
  pd.*item.value = 0.0;
  con().std_write(item.blanks);
  beep();
  clr_pads();
  clr_cmd_line();
  rev_printf(item.message[0]);
  rev_printf(item.message[1]);
  con().pause(item.pause_ms);
}

void enter_type(char* inputs) {
  prompt_for(kTypePrompt);
  get_kybrd(inputs, 2);
  if (inputs[0] == ' ') {
    beep();
    return;
  }
  con().go_to(29, 12);
  if (std::toupper(static_cast<unsigned char>(inputs[0])) == 'P') {
    pd.db = 10.0;
    con().std_write("Power/dBm   ");
  } else {
    pd.db = 20.0;
    con().std_write("Volt/Current");
  }
  calc_pads();
}

void show_info() {
  push_scrn();
  help(pads_info, kLastInfoPage);
  pop_scrn();
}

void show_version() {
  clr_cmd_line();
  beep();
  rev_printf(kVersionLine);
  con().pause(3000);
}

// Asks before quitting; true when the answer is yes, with the screen then cleared.
bool confirm_quit() {
  clr_cmd_line();
  beep();
  rev_printf(kQuitPrompt);
  const int answer = con().read_key_echo();
  if (answer < 0 || answer > 255 || std::toupper(answer) != 'Y') return false;
  con().clear_screen();
  return true;
}

}  // namespace

int clr_pads() {
  for (int row = 14; row <= 22; ++row) {
    con().go_to(1, row);
    con().clear_to_eol();
  }
  return 0;
}

void paint_main_screen() {
  con().clear_screen();
  beep();
  for (const char* row : kTemplate) con().std_write(row);
  con().std_write("\n");
  con().std_write(kStatusLine);

  con().go_to(52, 10);
  rev_printf("      ");
  con().go_to(8, 12);
  rev_printf("         ");
  con().go_to(29, 12);
  pd.db = 10.0;
  rev_printf("Power/dBm   ");
  con().go_to(52, 12);
  rev_printf("      ");
  con().go_to(71, 12);
  rev_printf("         ");
}

void command_loop() {
  char inputs[130];
  for (;;) {
    clr_kybrd();
    clr_cmd_line();
    rev_printf(kCommandPrompt);
    const int main_key = con().read_key_echo();
    switch (main_key) {
      case 'I':
      case 'i':
        enter_number(kZin, inputs);
        break;
      case 'O':
      case 'o':
        enter_number(kZout, inputs);
        break;
      case 'L':
      case 'l':
        enter_number(kLoss, inputs);
        break;
      case 'T':
      case 't':
        enter_type(inputs);
        break;
      case 'S':
      case 's':
        save_scrn_to_disk();
        break;
      case '?':
      case '/':
        show_info();
        break;
      case 'V':
      case 'v':
        show_version();
        break;
      case 'Q':
      case 'q':
      case 13:
      case 27:
        if (confirm_quit()) return;
        break;
      default:
        beep();
        break;
    }
  }
}

void run_veldran() {
  paint_main_screen();
  command_loop();
}

}  // namespace veldran
