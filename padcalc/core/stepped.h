// Stepped attenuators: volume controls of switched resistors (a series string, a ladder of L
// sections, a series resistor with switched shunts) and switched step attenuators of pads;
// their exact and standard values and what each position or setting of the built control does.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "padcalc/core/circuit.h"
#include "padcalc/core/netlist.h"
#include "padcalc/core/request.h"
#include "padcalc/core/series.h"
#include "padcalc/core/tolerance.h"

namespace padcalc {

enum class SteppedKind {
  kSeries,    // one string from the input to ground, the wiper on a tap
  kLadder,    // a series and a shunt resistor at each position, the source's load constant
  kShunt,     // one series resistor, a shunt to ground at each position
  kSwitched,  // pads of fixed losses, each switched in or bypassed
};

// "series", "ladder", "shunt", "switched".
std::string_view stepped_kind_name(SteppedKind kind);

// The limits of a volume control's resistances (its total, its load and its source), ohms.
inline constexpr double kMinControlOhms = 1.0;
inline constexpr double kMaxControlOhms = 1.0e7;
// The deepest position a volume control reaches, and the most positions it has.
inline constexpr double kMaxControlDepthDb = 120.0;
inline constexpr std::size_t kMaxPositions = 100;
// The most sections of a switched attenuator (2^n settings).
inline constexpr std::size_t kMaxSections = 10;

// What to design. A volume control's position p (from 1) lies depth_db[p-1] below position 1
// (depth_db[0] is 0, each further one deeper); a mute adds a last position to ground.
struct SteppedRequest {
  SteppedKind kind = SteppedKind::kSeries;
  double total_ohms = 0.0;  // the string, the ladder's input or the series resistor
  std::vector<double> depth_db;
  bool mute = false;
  std::optional<double> load_ohms;  // across the wiper; none: open
  double source_ohms = 0.0;         // behind the input
  // A switched attenuator: between z_ohms on both sides, sections of these losses.
  double z_ohms = 0.0;
  Pad pad = Pad::kT;
  std::vector<double> section_loss_db;
  Series series = Series::kE24;
  std::shared_ptr<const Stock> stock;  // where given, the values come from it, not the series
  Pick pick = Pick::kBest;
  std::optional<double> tolerance_pct;  // each resistor within +- this (switched: T, PI only)
};

// Why a request cannot be designed.
enum class SteppedRefusal {
  kNone,
  kLoadTooLow,  // the ladder's shunt would need a negative value at refused_position
};

// One resistor's exact value and the one it is built with. An infinite value is no resistor
// at all (open); 0 a wire.
struct ResistorChoice {
  double exact_ohms = 0.0;
  double standard_ohms = 0.0;
};

// What the source's EMF gives across the load at one position, and the impedances there.
struct PositionFigures {
  double level = 0.0;      // load voltage over the source's EMF
  double zin_ohms = 0.0;   // what the source sees, the load on the wiper
  double zout_ohms = 0.0;  // what the load sees, the source behind the input
};

struct SteppedPosition {
  std::size_t position = 0;  // from 1
  bool mute = false;         // the last position, to ground: no figures
  double target_db = 0.0;
  double built_db = 0.0;  // 20 log10 of the load voltage at position 1 over at this one
  double error_db = 0.0;  // built less target
  double zin_ohms = 0.0;
  double zout_ohms = 0.0;
  std::optional<Range> built_range_db;  // with a tolerance
  // A ladder's series and shunt, a shunt control's shunt.
  ResistorChoice series;
  ResistorChoice shunt;
};

struct SteppedSection {
  double loss_db = 0.0;
  Pad pad = Pad::kT;
  // R1 to R3 and a bridged pad's R4 (NaN for the others).
  std::array<double, 4> exact_ohms{};
  std::array<double, 4> standard_ohms{};
};

struct SteppedSetting {
  std::vector<std::size_t> sections_in;  // numbers from 1
  double target_db = 0.0;
  double built_db = 0.0;  // the power loss of the built cascade between Z(in) and Z(out)
  double error_db = 0.0;
  double zin_ohms = 0.0;                // at the input, the output loaded by Z(out)
  std::optional<Range> built_range_db;  // with a tolerance
};

struct SteppedDesign {
  SteppedRequest request;
  SteppedRefusal refusal = SteppedRefusal::kNone;
  std::size_t refused_position = 0;
  double worst_error_db = 0.0;  // the largest |error| of any position or setting
  // The series string from the input down (series), the one series resistor (shunt).
  std::vector<ResistorChoice> resistors;
  std::vector<SteppedPosition> positions;
  std::vector<SteppedSection> sections;
  std::vector<SteppedSetting> settings;
};

SteppedDesign design_stepped(const SteppedRequest& request);

// The circuit of one position (from 1) of a volume control, or of one setting (from 1) of a
// switched attenuator, from the exact or the standard values. Ports in, out and gnd; a series
// string's taps t2, t3 ..., a cascade's joints j1, j2 ... and each pad's middle m1, m2 ...
Netlist stepped_netlist(const SteppedDesign& design, std::size_t position, bool exact);

// The figures of a circuit fed from source_ohms and loaded by load_ohms (none: open).
PositionFigures measure_netlist(const Netlist& circuit, double source_ohms,
                                std::optional<double> load_ohms);

}  // namespace padcalc
