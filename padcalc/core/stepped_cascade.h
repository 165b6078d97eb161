// A switched attenuator's standard values chosen for the whole cascade: of the series
// neighbours of every section's resistors, the ones whose worst setting misses least.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "padcalc/core/pad.h"
#include "padcalc/core/series.h"
#include "padcalc/core/stock.h"

namespace padcalc {

struct CascadeSection {
  Pad pad = Pad::kT;
  double loss_db = 0.0;
  std::array<double, 4> exact_ohms{};  // R1 to R3 and a bridged pad's R4 (NaN for the others)
  std::array<double, 4> start_ohms{};  // a choice of values to start from as well
};

// Products of chain matrices the whole-cascade search may spend: every combination of 6 T or
// PI sections' neighbours is searched well within it.
inline constexpr std::size_t kCascadeSearchBudget = 40'000'000;
inline constexpr std::size_t kMaxProvenSections = 6;

struct CascadePick {
  std::vector<std::array<double, 4>> ohms;  // each section's standard values
  bool proven_best = false;                 // the least-missing of all combinations
};

// Each section's standard values (as the sections' exact values are laid out), never missing
// more in its worst setting than every value rounded to its nearest, nor than the starts: the
// best one section at a time finds from those, then the least-missing of every combination of
// each value's two series neighbours (and the starts) by branch and bound, proven_best where
// that search ends within its budget (always up to kMaxProvenSections T or PI sections).
// Setting s (from 0) switches in the sections of its bits, between z_ohms on both sides;
// targets_db[s] is its loss.
// The values come from the stock where there is one, else from the series; a start with a
// value the stock could not give (NaN) is kept as it is.
// The fast path of the pick's measure of a cascade: each section's chain matrix (from its pad's
// netlist solved into two loads), every setting's (from 0, its bits the sections in) the
// product of those of the sections in, in section order, and its power loss between z_ohms on
// both sides, dB (infinite or NaN where it passes nothing). The pick's searches take these
// steps with the chain matrices of each choice of values worked out once.
std::vector<double> setting_losses_db(Pad pad,
                                      const std::vector<std::array<double, 4>>& section_ohms,
                                      double z_ohms);
// Its plain twin: each setting's netlist (stepped_netlists.h) solved.
std::vector<double> setting_losses_db_netlist(
    Pad pad, const std::vector<std::array<double, 4>>& section_ohms, double z_ohms);

CascadePick pick_cascade(const std::vector<CascadeSection>& sections,
                         const std::vector<double>& targets_db, double z_ohms, Series series,
                         const Stock* stock, bool nearest_only);

}  // namespace padcalc
