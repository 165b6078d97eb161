// With --combine: each resistor's nearest pair of series values, and the pad built from them.
#include "padcalc/core/pairs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "padcalc/core/bridged.h"
#include "padcalc/core/combine.h"
#include "padcalc/core/judging.h"
#include "padcalc/core/stock.h"
#include "padcalc/core/topology.h"

namespace padcalc {

namespace {

// Of the pad built from its pairs, the first value it needs more parts of than the stock holds
// (a value the stock lacks: a position without a pair); none without a stock.
std::optional<Shortage> pairs_shortage(const Request& r, const PadReport& p) {
  if (!r.stock) return std::nullopt;
  std::vector<double> parts;
  for (const PartSpec& spec : topology(p.pad).parts) {
    const ResistorPair& pair = p.pairs[spec.value];
    if (!has_resistor(p, spec.value)) continue;
    if (pair.first_ohms == 0.0) return Shortage{pair.ohms, 2, 0};
    parts.push_back(pair.first_ohms);
    parts.push_back(pair.second_ohms);
  }
  return stock_shortage(*r.stock, parts);
}

}  // namespace

// With --combine: each resistor's nearest pair, and the pad built from the pairs.
void add_pairs(const Request& r, PadReport& p) {
  if (!r.combine) return;
  p.pairs.assign(is_bridged(p.pad) ? 4 : 3, ResistorPair{});
  if (p.status == PadStatus::kNoPad || p.status == PadStatus::kNotBuildable) {
    p.combined = kNotBuilt;
    return;
  }
  std::array<double, 4> values{};
  double worst = 0.0;
  const std::array<double, 4>& exact = p.exact_ohms;
  for (std::size_t k = 0; k < p.pairs.size(); ++k) {
    if (!has_resistor(p, k)) continue;
    p.pairs[k] = nearest_standard_pair(exact[k], r.series, r.stock.get());
    values[k] = p.pairs[k].ohms;
    worst = std::max(worst, std::fabs(p.pairs[k].error_pct));
  }
  p.worst_pair_error_pct = worst;
  if (const std::optional<Shortage> short_of = pairs_shortage(r, p); short_of) {
    p.notes.push_back({.kind = NoteKind::kPairsOutOfStock,
                       .ohms = short_of->ohms,
                       .needed = short_of->needed,
                       .on_hand = short_of->on_hand});
    p.combined = kNotBuilt;
    return;
  }
  p.combined = is_bridged(p.pad) ? bridged_figures(r, p.pad, values)
                                 : ladder_figures(r, p.pad, values, p.target_loss_db);
}

}  // namespace padcalc
