// What padcalc computes for a request: the design as a whole and, per pad, its values, the
// figures of the pad built from series values, its status and the facts behind it. The writers
// only word and format this.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "padcalc/core/combine.h"
#include "padcalc/core/figures.h"
#include "padcalc/core/netlist.h"
#include "padcalc/core/pad.h"
#include "padcalc/core/request.h"
#include "padcalc/core/rf.h"
#include "padcalc/core/tolerance.h"

namespace padcalc {

// Whether any pad can be designed for the request.
struct DesignDecision {
  bool designable = false;   // the loss lies above the minimum pad loss
  double min_loss_db = 0.0;  // the minimum pad loss, in the terms of the type
};
DesignDecision decide(const Request& request);

// The power loss, in dB, that a loss in the terms of the type means for a pad matched at its
// input and loaded by Z(out): a voltage loss less 10 log10(Z(in)/Z(out)), a current loss plus
// it. A Volt/Current loss is half its figure.
double power_loss_of(const Request& request, double loss_db);
// The other way: a power loss in the terms of the type.
double typed_loss_of(const Request& request, double power_loss_db);

// The largest resistor built: a value above it is reported and its pad not built.
inline constexpr double kMaxResistorOhms = 1.0e7;

enum class PadStatus {
  kOk,            // built, within both tolerances
  kOffTarget,     // built, but a figure misses its tolerance (see note)
  kShorted,       // a shunt rounds to 0 ohms and shorts the line
  kNoPad,         // the U pad between equal impedances: a straight connection
  kNotBuildable,  // a value is not finite, negative or too large (see note); nothing built
};
std::string_view status_name(PadStatus status);  // "ok", "off_target", ...

// Why a pad's status is not ok, one fact each.
enum class NoteKind {
  kNoFiniteValue,    // part has no finite value: the loss is too close to the minimum
  kNegative,         // part would be ohms, below 0
  kTooLarge,         // part would be ohms, above kMaxResistorOhms
  kRoundsToZero,     // part rounds to 0 ohms in the series: a wire, or with shunt a short
  kBridgeCarries,    // a bridged pad's shunt part rounds to 0 ohms, neither arm: the arms then
                     // lie across the line and the bridge alone carries the signal, a PI (BT)
                     // or O (BH) pad
  kInputShort,       // the input is a short: no level can be fed
  kLossOff,          // the loss, loss_db, misses by loss_error_db, beyond the loss tolerance
  kZinOff,           // Z(in) is ohms, error_pct off Z(in), beyond the impedance tolerance
  kZoutOff,          // Z(out) is ohms, error_pct off Z(out), the same
  kNoUPad,           // between equal impedances no U pad, only a straight connection
  kOutOfStock,       // no pick within the stock: of ohms it needs needed, holds on_hand
  kCannotGive,       // a one-resistor pad cannot give a loss of the request's type: a series
                     // resistor changes no current, a shunt no voltage
  kNoRating,         // part needs a rating of needed_w (inf: none survives the derating),
                     // above every rating of the list
  kRatingShort,      // part's stock rating, rating_w, is below the needed_w it needs
  kPairsOutOfStock,  // the pairs need more of ohms (needed) than the stock holds
};

// One fact, its figures each in a field of its own unit (see NoteKind for which kind has which).
struct Note {
  NoteKind kind = NoteKind::kNoUPad;
  const char* part = "";       // the resistor the note is about: "R1" to "R4"
  bool shunt = false;          // with kRoundsToZero and kCannotGive: the part lies across the line
  bool balanced = false;       // with kBridgeCarries: the pad is the bridged-H
  double ohms = 0.0;           // the part's value, or the impedance presented
  double loss_db = 0.0;        // with kLossOff: the loss, in the terms of the type
  double loss_error_db = 0.0;  // and how far it misses the target
  double error_pct = 0.0;      // with kZinOff and kZoutOff: the impedance's error
  double rating_w = 0.0;       // with kRatingShort: the part's stock rating
  double needed_w = 0.0;       // with kNoRating and kRatingShort: the rating the part needs
  std::size_t needed = 0;      // with kOutOfStock and kPairsOutOfStock: the parts of the value
  std::size_t on_hand = 0;     // and those the stock holds
  // With kNoRating and kRatingShort: 1 or 2 where the note is about the first or the second
  // part of the resistor's pair (its value in ohms), 0 where about the resistor itself.
  int pair_part = 0;
};

// With --combine and a level: a part of the pad made as its pair's two parts, first and
// second as its ResistorPair has them: the power in each, mW, and the rating each needs, W.
struct PairPartsPower {
  const char* part = "";  // the part of the pad, "R1" to "R4b"
  std::size_t value = 0;  // the value it takes, 0 to 3 (R1 to R4): its pair
  std::array<double, 2> mw{};
  std::array<double, 2> rating_w{};
};

struct PadReport {
  Pad pad = Pad::kT;
  // R1 to R4 in the one shape of a pad's values (PadValues): R4 the bridged pads' bridge, 0 for
  // the others, as are the values a pad has no resistor for.
  std::array<double, 4> exact_ohms{};     // as the engine (or the bridged design) computes them
  std::array<double, 4> standard_ohms{};  // the values the pad is built from (NaN: not built)
  PadStatus status = PadStatus::kOk;
  std::vector<Note> notes;      // why the status is not ok
  bool matches_output = true;   // false for the L pad: its Z(out) is not a target
  bool matches_input = true;    // false for the one-resistor pads: only their loss is a target
  double target_loss_db = 0.0;  // the request's loss; the minimum pad loss for U
  Figures built;
  RfFigures rf;  // of the built pad, port 1 referenced to Z(in), port 2 to Z(out)
  // With parasitics: the built pad's figures at each frequency of the request (none for a pad
  // not built), and the highest frequency up to which it stays usable (usable_to_hz in rf.h).
  std::vector<RfPoint> rf_points;
  std::optional<double> usable_to_hz;
  // The built pad's netlist (a straight connection for the U pad between equal impedances; no
  // parts for a pad not built), and with a level the power into the input, into the load and
  // in each part of the netlist, in mW (NaN where the input is a short).
  Netlist netlist;
  double input_mw = 0.0;
  double load_mw = 0.0;
  std::vector<double> resistor_mw;
  // With a level: each part's power rating in watts, in part order (NaN where none carries it).
  std::vector<double> resistor_rating_w;
  // With a tolerance: the range of each figure with every resistor anywhere within it.
  std::optional<PadSpread> spread;
  // With --combine: the pair nearest each exact value, R1 to R4 (all zeros where the pad has
  // no such resistor), the figures of the pad built from the pairs, and the largest |error|
  // of its pairs in per cent (NaN for a pad without pairs).
  std::vector<ResistorPair> pairs;
  Figures combined;
  double worst_pair_error_pct = std::numeric_limits<double>::quiet_NaN();
  // With --combine and parasitics: the figures of the pad built from the pairs at each
  // frequency, each part of a pair a real part of its own (none where that pad is not built),
  // and how far up it stays usable.
  std::vector<RfPoint> combined_rf_points;
  std::optional<double> combined_usable_to_hz;
  // With --combine and a level: each part of the pad whose value has a pair, in netlist
  // order, from the solution of the pad built from the pairs (NaN where that pad is not built
  // or its input is a short).
  std::vector<PairPartsPower> pair_power;
};

struct Report {
  Request request;
  double min_loss_db = 0.0;  // in the terms of the type
  // The pads the request asks for: of T, PI, L, H, O and U, then BT and BH between equal
  // impedances.
  std::vector<PadReport> pads;
  double worst_pair_error_pct = 0.0;  // with --combine: the largest of all pads
};

// Whether position 0 to 3 (R1 to R4) of the pad is a resistor at all: the L pad has no R3,
// no U pad between equal impedances has any, only the bridged pads have an R4, and the
// one-resistor pads have R1 alone.
bool has_resistor(const PadReport& p, std::size_t position);

// Everything for a request that decide() finds designable.
Report make_report(const Request& request);
// The same into rep, whose storage it reuses: a batch makes one report after another.
void make_report(const Request& request, Report& rep);

// The figures of a ladder pad built from the given values, measured against the request: the
// fast path of its solution (circuit.h).
Figures ladder_figures(const Request& request, Pad pad, const std::array<double, 4>& ohms,
                       double target_loss_db);

// What the RF figures of a pad built so between the request's impedances come from.
TwoPortMeasure two_port_of(const Request& request, const Figures& built);
// The RF figures of the pad built from its exact values instead.
RfFigures exact_rf_figures(const Request& request, const PadReport& pad);

// The figures of a pad's netlist built from real parts at one frequency, between the
// request's impedances; symmetric where the netlist is its own mirror between equal ones.
RfPoint rf_point_of(const Request& request, const Netlist& netlist, bool symmetric,
                    double frequency_hz);

}  // namespace padcalc
