// The judging of a pad: its set-aside notes, its status and notes once built, its dissipation.
#include "padcalc/core/judging.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "padcalc/core/bridged.h"
#include "padcalc/core/circuit.h"
#include "padcalc/core/netlist.h"
#include "padcalc/core/rating.h"
#include "padcalc/core/stock.h"
#include "padcalc/core/topology.h"

namespace padcalc {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Why the exact values cannot be built, one note per resistor added to notes; none if they can.
void add_unbuildable_values(const PadReport& p, std::vector<Note>& notes) {
  constexpr const char* kNames[] = {"R1", "R2", "R3", "R4"};
  const std::array<double, 4>& exact = p.exact_ohms;
  for (std::size_t k = 0; k < 4; ++k) {
    const double v = exact[k];
    if (v >= 0.0 && v <= kMaxResistorOhms) continue;  // the usual case (NaN fails both)
    if (!has_resistor(p, k)) continue;
    Note note;
    note.part = kNames[k];
    note.ohms = v;
    if (!std::isfinite(v)) {
      note.kind = NoteKind::kNoFiniteValue;
    } else if (v < 0.0) {
      note.kind = NoteKind::kNegative;
    } else {
      note.kind = NoteKind::kTooLarge;
    }
    notes.push_back(note);
  }
}

// Each part's power rating from its dissipation: its stock row's rating where the stock gives
// one (a note where the part needs more), else the smallest of the rule's list that carries
// it (NaN, and a note, where none does). No rating, and no note, for a wire or where the input
// is a short.
void add_ratings(const Request& r, PadReport& p) {
  for (std::size_t k = 0; k < p.resistor_mw.size(); ++k) {
    const char* name = topology(p.pad).parts[k].name;  // outlives the netlist
    const double ohms = p.netlist.parts[k].ohms;
    const PartRating rated =
        rate_stocked_part(r.rating, r.stock.get(), ohms, p.resistor_mw[k] / 1000.0);
    p.resistor_rating_w.push_back(rated.rating_w);
    add_rating_note(rated, name, ohms, 0, p);
  }
}

}  // namespace

void add_rating_note(const PartRating& rated, const char* part, double ohms, int pair_part,
                     PadReport& p) {
  if (rated.lack == RatingLack::kStockShort)
    p.notes.push_back({.kind = NoteKind::kRatingShort,
                       .part = part,
                       .ohms = ohms,
                       .rating_w = rated.rating_w,
                       .needed_w = rated.needed_w,
                       .pair_part = pair_part});
  if (rated.lack == RatingLack::kNoRating)
    p.notes.push_back({.kind = NoteKind::kNoRating,
                       .part = part,
                       .ohms = ohms,
                       .needed_w = rated.needed_w,
                       .pair_part = pair_part});
}

// A pad that is not built, its notes saying why: no values and no figures (with a level, only
// the power into its input).
void set_aside(const Request& r, PadReport& p) {
  p.status = PadStatus::kNotBuildable;
  p.netlist.nodes.clear();
  p.netlist.parts.clear();
  p.standard_ohms = {kNaN, kNaN, kNaN, is_bridged(p.pad) ? kNaN : 0.0};
  p.built = kNotBuilt;
  if (r.level_dbm) {
    p.input_mw = std::pow(10.0, *r.level_dbm / 10.0);
    p.load_mw = kNaN;
  }
}

// Whether the pad's exact values cannot be built; if so it is set aside.
bool set_aside_if_unbuildable(const Request& r, PadReport& p) {
  add_unbuildable_values(p, p.notes);
  if (p.notes.empty()) return false;
  set_aside(r, p);
  return true;
}

// A pad the stock holds too few parts for: not built, its note naming the value it ran out of.
void set_aside_out_of_stock(const Request& r, const Shortage& shortage, PadReport& p) {
  p.notes.push_back({.kind = NoteKind::kOutOfStock,
                     .ohms = shortage.ohms,
                     .needed = shortage.needed,
                     .on_hand = shortage.on_hand});
  set_aside(r, p);
}

// The notes of a built pad: parts rounded to 0 ohms, a short at the input, the figure that
// misses; and its status.
void judge(const Request& r, PadReport& p) {
  const std::vector<Part>& parts = p.netlist.parts;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    // A split arm's twin in the lower line says nothing new.
    if (parts[k].ohms != 0.0 || parts[k].name.ends_with('b')) continue;
    // The name from the pad's table, which outlives the netlist.
    const char* name = topology(p.pad).parts[k].name;
    // A bridged pad's shunt joins the arms' middle to the common line (BH: the two middles):
    // while neither arm is a wire there is no short, the bridge still reaches the load.
    if (parts[k].shunt && is_bridged(p.pad) && p.standard_ohms[0] != 0.0 &&
        p.standard_ohms[1] != 0.0) {
      p.notes.push_back({.kind = NoteKind::kBridgeCarries,
                         .part = name,
                         .shunt = true,
                         .balanced = p.pad == Pad::kBridgedH});
      continue;
    }
    p.notes.push_back({.kind = NoteKind::kRoundsToZero, .part = name, .shunt = parts[k].shunt});
  }
  const Figures& b = p.built;
  if (b.presented_zin_ohms == 0.0) p.notes.push_back({.kind = NoteKind::kInputShort});
  if (std::isinf(b.power_loss_db)) {
    p.status = PadStatus::kShorted;
    return;
  }
  bool misses = false;
  if (std::fabs(b.loss_error_db) > r.loss_tolerance_db) {
    misses = true;
    p.notes.push_back(
        {.kind = NoteKind::kLossOff, .loss_db = b.loss_db, .loss_error_db = b.loss_error_db});
  }
  const auto check = [&](NoteKind kind, double ohms, double error_pct) {
    if (!(std::fabs(error_pct) > r.z_tolerance_pct)) return;
    misses = true;
    p.notes.push_back({.kind = kind, .ohms = ohms, .error_pct = error_pct});
  };
  if (p.matches_input) check(NoteKind::kZinOff, b.presented_zin_ohms, b.presented_zin_error_pct);
  if (p.matches_output)
    check(NoteKind::kZoutOff, b.presented_zout_ohms, b.presented_zout_error_pct);
  p.status = misses ? PadStatus::kOffTarget : PadStatus::kOk;
}

// The power in the input, the load and every resistor at the request's level, and the
// rating each resistor needs.
void dissipation(const Request& r, PadReport& p) {
  if (!r.level_dbm) return;
  const Solution b = solve(p.netlist, r.zin_ohms, r.zout_ohms);
  p.input_mw = std::pow(10.0, *r.level_dbm / 10.0);
  p.load_mw = p.input_mw * b.load_share;
  for (double share : b.share) p.resistor_mw.push_back(p.input_mw * share);
  add_ratings(r, p);
}

}  // namespace padcalc
