// The pick of a pad's series values: rounded, or under --pick best the combination of each
// value's neighbours with the best score, for the ladder pads and the bridged pads.
#pragma once

#include <array>
#include <optional>

#include "padcalc/core/circuit.h"
#include "padcalc/core/netlist.h"
#include "padcalc/core/pad.h"
#include "padcalc/core/report.h"
#include "padcalc/core/request.h"
#include "padcalc/core/stock.h"

namespace padcalc {

// The series value (or the stock's) that the request's rounding gives for r.
double rounded(const Request& r, double ohms);

// Of a pad built from the values (R1 to R4), the first value it needs more parts of than the
// stock holds; none without a stock.
std::optional<Shortage> shortage_of(const Request& r, Pad pad, const std::array<double, 4>& ohms);

// A ladder pad's R1 to R3 as the ladder walk (circuit.h) takes them, from its values; and its
// values from them, with no R4.
std::array<double, 3> ladder_values(const std::array<double, 4>& ohms);
std::array<double, 4> pad_values(const std::array<double, 3>& ladder_ohms);

// The pad's standard values and their figures: of each value's two series neighbours the
// combination with the best score; the nearest values unless another combination scores
// strictly better. The nearest are measured in full first: most often they are the pick.
// With a stock that counts its parts only the combinations it holds enough parts for are
// candidates; where it holds none, the shortage of the nearest values is returned.
std::optional<Shortage> pick_best(const Request& r, PadReport& p);

// A bridged pad's series values: rounded, or of each value's two neighbours the combination
// with the best score (as for the ladder pads), the rounded values unless another scores
// strictly better. Each
// candidate is estimated first (bridged.h); one whose estimate misses by a margin more than
// the least estimate cannot be the pick, and is not solved. The others are solved, on one
// netlist with only its values changed, in the order of the plain search over them all.
struct BridgedPick {
  std::array<double, 4> values;
  std::optional<Solution> solution;  // of the netlist of those values, where the pick solved it
  // With a stock that holds enough parts for no candidate: what the rounded values lack.
  std::optional<Shortage> shortage;
};
BridgedPick bridged_values(const Request& r, Pad pad, const std::array<double, 4>& exact,
                           Netlist& net);

// How far a built pad misses: the largest of |loss error| over the loss tolerance and each
// matched impedance's |error| over the impedance tolerance (1 is just within); inf if shorted.
double miss_ratio(const Request& request, Pad pad, const Figures& built);

}  // namespace padcalc
