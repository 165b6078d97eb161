// What to design: the impedances, the loss and what it measures, the series and how values are
// chosen from it, the tolerances, and which figures to add.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "padcalc/core/circuit.h"
#include "padcalc/core/netlist.h"
#include "padcalc/core/rating.h"
#include "padcalc/core/series.h"

namespace padcalc {

struct Stock;  // stock.h

// What the typed loss measures, between a source of Z(in) and a load of Z(out).
enum class PadType {
  kPower,        // 10 log10 of the power into the pad over the power in the load
  kVoltage,      // 20 log10 of the voltage at the pad's input over the voltage on the load
  kCurrent,      // 20 log10 of the current into the pad over the current in the load
  kVoltCurrent,  // the interactive program's Volt/Current rule: 20 log10 of the power ratio
};

// How an exact value becomes a series value.
enum class Rounding {
  kNearest,  // the nearest series value, in every decade from 0.01 ohm up
  kVeldran,  // the interactive program's E24 rule
};

// Which series values a pad is built from.
enum class Pick {
  kNearest,  // each resistor's rounded value
  kBest,     // of each resistor's two neighbours, the combination whose pad misses least
};

// "power", "voltage", "current", "volt-current".
constexpr std::string_view type_name(PadType type) {
  constexpr std::string_view kNames[] = {"power", "voltage", "current", "volt-current"};
  return kNames[static_cast<int>(type)];
}
// "nearest", "veldran".
constexpr std::string_view rounding_name(Rounding rounding) {
  constexpr std::string_view kNames[] = {"nearest", "veldran"};
  return kNames[static_cast<int>(rounding)];
}
// "nearest", "best".
constexpr std::string_view pick_name(Pick pick) {
  constexpr std::string_view kNames[] = {"nearest", "best"};
  return kNames[static_cast<int>(pick)];
}

// A checked request: every value within its limits and Z(in) >= Z(out).
struct Request {
  double zin_ohms = 0.0;   // the source's impedance, Z(in)
  double zout_ohms = 0.0;  // the load's impedance, Z(out)
  double loss_db = 0.0;    // in the terms of the type
  PadType type = PadType::kPower;
  Series series = Series::kE24;
  Rounding rounding = Rounding::kNearest;
  Pick pick = Pick::kBest;
  double loss_tolerance_db = 0.5;
  double z_tolerance_pct = 5.0;
  std::optional<double> level_dbm;      // power into the pad's input
  std::optional<double> tolerance_pct;  // each resistor within +- this, for the spread
  unsigned pad_mask = 0;                // the pads to design, a bit (1 << Pad) each; 0 for all
  bool combine = false;                 // each resistor also as the nearest pair of series values
  // The parts on hand: where given, every standard value comes from it instead of the series.
  std::shared_ptr<const Stock> stock;
  RatingRule rating;  // with a level: how each resistor's power rating is chosen
  // With parasitics: every resistor built as real parts, each pad's figures at each of the
  // frequencies (hertz, ascending), and how far up it stays usable by the two limits.
  std::optional<Parasitics> parasitics;
  std::shared_ptr<const std::vector<double>> frequencies_hz;
  double min_return_loss_db = 20.0;
  double flatness_db = 0.5;
};

// Whether the request asks for the pad. Without a list of pads every pad but the
// one-resistor ones, which are designed only where named.
inline bool wants_pad(const Request& r, Pad pad) {
  if (r.pad_mask == 0) return !is_one_resistor(pad);
  return (r.pad_mask >> static_cast<unsigned>(pad) & 1u) != 0;
}

// Whether the request asks for the one-resistor pads alone: the minimum loss of the matched
// pads does not bound them.
inline bool one_resistor_pads_only(const Request& r) {
  unsigned one = 0;
  for (Pad pad : kOneResistorPads) one |= 1u << static_cast<unsigned>(pad);
  return r.pad_mask != 0 && (r.pad_mask & ~one) == 0;
}

// The name of the values a request's pads are built from: "stock" with a stock, else the
// series' ("E24").
inline std::string_view standard_values_name(const Request& r) {
  return r.stock ? std::string_view("stock") : std::string_view(series_table(r.series).name);
}

}  // namespace padcalc
