// What padcalc computes for a request, and its three output forms.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "padcalc/circuit.h"
#include "padcalc/options.h"

namespace padcalc {

// One pad: its values, and how the pad built from the standard values behaves between a source
// of Z(in) and a load of Z(out).
struct PadReport {
  Pad pad = Pad::kT;
  std::array<double, 3> exact{};     // R1 to R3 as the engine computes them
  std::array<double, 3> standard{};  // the same in the chosen series
  bool no_pad = false;               // the U pad between equal impedances: a straight connection
  bool shorted = false;              // a shunt arm rounds to 0 ohms and shorts the line
  double target_loss = 0.0;          // the request's loss; the minimum pad loss for U
  double loss = 0.0;                 // achieved, dB, db x log10(power ratio); inf when shorted
  double loss_error = 0.0;           // per cent of target_loss
  double z_in = 0.0;                 // presented at the input, loaded by Z(out)
  double z_in_error = 0.0;           // per cent of Z(in)
  double z_out = 0.0;                // presented at the output, fed from Z(in)
  double z_out_error = 0.0;          // per cent of Z(out)
  // With a level: the power into the input and into the load, and in each resistor of the
  // network, in mW (NaN where the input is a short).
  std::vector<Resistor> network;
  double input_mw = 0.0;
  double load_mw = 0.0;
  std::vector<double> resistor_mw;
};

struct Report {
  Request request;
  double min_loss = 0.0;  // dB
  std::array<PadReport, 6> pads;
};

// Computes everything for a checked request (see parse_args).
Report make_report(const Request& request);

std::string format_text(const Report& report);
std::string format_csv(const Report& report);
std::string format_json(const Report& report);
// The form the request asks for.
std::string format_report(const Report& report);

// The shortest decimal in fixed notation that reads back as exactly v; "inf", "-inf", "nan"
// for the values that have none.
std::string plain_number(double v);

}  // namespace padcalc
