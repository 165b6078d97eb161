#include "app/veldran.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/calc_pads.h"
#include "console/console.h"
#include "info/helpmsg.h"
#include "info/pads_info.h"
#include "info/screen_art.h"
#include "platform/console.h"

namespace veldran {

PadDesign pd;

const char kVersionLine[] = "VELDRAN.C01 Copyright 2026 veldran authors  Edit DT: 9/20/92";

namespace {

using platform::con;

// Rows 10 and 12 of the main screen, 80 columns each; rows 1 to 9 are the title and the pads.
constexpr std::string_view kReminderRow =
    "    +++ Z(in) >= Z(out) +++      MINIMUM PAD LOSS:                              ";
constexpr std::string_view kStatusLine =
    "Z(in):                TYPE:                  LOSS:            Z(out):           ";

constexpr const char kCommandPrompt[] =
    "SELECT: Z<i>n, Z<o>ut, <L>oss & <T>ype, <S>ave Scrn, <?> for Info, <Q>uit < >\b\b";
constexpr const char kQuitPrompt[] = "DO YOU REALLY WANT TO QUIT <Y>es or <N>o? < >\b\b";
constexpr const char kTypePrompt[] = "ENTER PAD/ATTENUATOR TYPE <E, I, or P>:";

// The TYPE field's two texts, as wide as the field.
constexpr const char kPowerType[] = "Power/dBm   ";
constexpr const char kVoltageType[] = "Volt/Current";

constexpr int kLastInfoPage = kInfoPages - 1;

void show_impedance(double z_ohms) {
  con().std_printf("%-9.1f", z_ohms);
}
void show_loss(double loss_db) {
  con().std_printf("%6.2f", loss_db);
}

// One of the three numeric inputs: where it goes, how it shows and when it is refused.
struct NumberItem {
  const char* prompt;
  double PadDesign::*value;
  Field field;
  void (*show)(double value);  // writes the value at the cursor, as wide as the field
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
    kZinField,
    show_impedance,
    {"** Z(in) must be GREATER THAN 1.0, ", "LESS THAN 10000, and GREATER THAN Z(out) **"},
    4000,
    zin_refused};
const NumberItem kZout = {
    "ENTER OUTPUT IMPEDANCE <ohms>:",
    &PadDesign::z2,
    kZoutField,
    show_impedance,
    {"** Z(out) must be GREATER THAN 1.0, ", "LESS THAN 10000, and LESS THAN Z(in) **"},
    3000,
    zout_refused};
const NumberItem kLoss = {"ENTER LOSS/ATTENUATION <dBs>:",
                          &PadDesign::loss,
                          kLossField,
                          show_loss,
                          {"** LOSS must be GREATER THAN 0.5 dB ", "and LESS THAN 60.0 dB **"},
                          3000,
                          loss_refused};

// Paints a field at start: its text in reverse video, which the field's cells then keep.
void paint_field(const Field& field, const std::string& text) {
  go_to_field(field);
  rev_printf(text.c_str());
}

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
  go_to_field(item.field);
  if (!item.refused(pd)) {
    item.show(pd.*item.value);
    calc_pads();
    return;
  }
  pd.*item.value = 0.0;
  con().std_write(blanks(item.field));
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
  go_to_field(kTypeField);
  if (std::toupper(static_cast<unsigned char>(inputs[0])) == 'P') {
    pd.db = 10.0;
    con().std_write(kPowerType);
  } else {
    pd.db = 20.0;
    con().std_write(kVoltageType);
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

void go_to_field(const Field& field) {
  con().go_to(field.col, field.row);
}

int clr_pads() {
  for (int row = kFirstResultRow; row <= kLastResultRow; ++row) {
    con().go_to(1, row);
    con().clear_to_eol();
  }
  return 0;
}

void paint_main_screen() {
  con().clear_screen();
  beep();
  for (std::string_view row : art::kTopRows) con().std_write(row);
  con().std_write(kReminderRow);
  con().std_write("\n");
  con().std_write(kStatusLine);

  paint_field(kMinLossField, blanks(kMinLossField));
  paint_field(kZinField, blanks(kZinField));
  pd.db = 10.0;
  paint_field(kTypeField, kPowerType);
  paint_field(kLossField, blanks(kLossField));
  paint_field(kZoutField, blanks(kZoutField));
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
