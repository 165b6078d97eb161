// How a pad built from real parts may behave: its figures from a nodal solution of its netlist,
// and their spread when every resistor may lie anywhere within a tolerance.
#pragma once

#include <span>
#include <vector>

#include "padcalc/core/figures.h"
#include "padcalc/core/netlist.h"
#include "padcalc/core/request.h"

namespace padcalc {

// The figures of a netlist between a source of z_source and a load of z_load, from its solution
// (a ladder walked from the load, which keeps the last digits, any other by nodal analysis):
// the losses infinite when no current driven into the input can reach the load (a short across
// the line; the solution says so).
Figures netlist_figures(const Netlist& pad, double z_source_ohms, double z_load_ohms);

struct Range {
  double min = 0.0;
  double max = 0.0;
};

struct PadSpread {
  Range power_loss_db, voltage_loss_db, current_loss_db, presented_zin_ohms, presented_zout_ohms;
  int corners = 0;  // the number of value combinations evaluated
};

// Limits of the tolerance, per cent, a closed range.
inline constexpr double kMinTolerancePct = 0.0;
inline constexpr double kMaxTolerancePct = 50.0;

// The range of each figure with every resistor of the pad anywhere within +-tolerance_pct of
// its value (a 0-ohm wire stays a wire). The impedances and the voltage and current losses
// are monotonic in each resistor, so their extremes lie at corners of the box of values: all
// 2^n corners are solved. The power loss, their mean, may peak inside the box: its range is
// the bounds of a search there, never narrower than the true range and at most 1 % of its
// width wider at each end.
PadSpread tolerance_spread(const Netlist& pad, double z_source_ohms, double z_load_ohms,
                           double tolerance_pct);
// The same with each part within its own tolerance, in the netlist's part order.
PadSpread tolerance_spread(const Netlist& pad, double z_source_ohms, double z_load_ohms,
                           std::span<const double> part_tolerance_pct);

// The figures at each corner of the box of values the tolerances give (corner i has the j-th
// part that is no wire at its high end where bit j of i is set), each corner solved: the plain
// steps of corner_figures.
std::vector<Figures> corner_figures_plain(const Netlist& pad, double z_source_ohms,
                                          double z_load_ohms,
                                          std::span<const double> part_tolerance_pct);
// The same as the spread takes them: where the netlist is solved by nodal analysis, has no
// part but resistors above 0 ohms throughout the box, and is its own mirror image across its
// two lines (the bridged-H: each part of the upper line has a twin of its value and tolerance
// in the lower one), a corner whose mirror image (each twin at the other's end) comes before
// it takes that one's figures unsolved. The two are one circuit with both ports' polarity
// turned, whose figures are the same; their solutions differ only in their rounding, far
// within the spread's outward move of its bounds. A corner so taken that lies near an
// extreme of any figure is solved after all, so that every figure's extremes, and the first
// corner that takes each, are those of corner_figures_plain to the bit.
std::vector<Figures> corner_figures(const Netlist& pad, double z_source_ohms, double z_load_ohms,
                                    std::span<const double> part_tolerance_pct);

// The range of the loss in the terms of the request's type.
Range typed_loss_range(const Request& request, const PadSpread& spread);

}  // namespace padcalc
