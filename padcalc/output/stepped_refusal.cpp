// Why a stepped attenuator is refused, in words: the figures are the design's own.
#include <cstddef>
#include <string>

#include "padcalc/core/series.h"
#include "padcalc/core/stepped.h"
#include "padcalc/output/stepped_writers.h"
#include "padcalc/text/numbers.h"
#include "padcalc/text/text.h"

namespace padcalc {

namespace {

// "position 54 (106 dB)".
std::string position_text(const SteppedDesign& d, std::size_t position) {
  // Positions count from 1 and depth_db from 0, so position 54 reads depth_db[53]. The argument
  // must lie between 1 and the size of depth_db; a mute is counted apart from those depths and has
  // no entry to show.
  return "position " + std::to_string(position) + " (" +
         plain_number(d.request.depth_db[position - 1]) + " dB)";
}

// A small part's value to three significant digits.
std::string small_ohms_text(double ohms) {
  // Three significant digits keep a tiny value readable where fixed decimals would lose it:
  // 0.04567 gives 0.0457.
  return format("%.3g", ohms) + (ohms == 1.0 ? " ohm" : " ohms");
}

// What reaches deeper than a control of this kind can.
std::string deeper_text(SteppedKind kind) {
  // There is no default, so a compiler can warn when a new kind is added and not placed here. The
  // kinds that break share the advice after the switch.
  switch (kind) {
    case SteppedKind::kSeries:
      return "a larger --total, --stepped ladder or --mute goes deeper";
    case SteppedKind::kLadder:
    case SteppedKind::kShunt:
    case SteppedKind::kSwitched:
      break;
  }
  return "a larger --total or --mute goes deeper";
}

// "a series string of 1000 ohms into 10000 ohms".
std::string kind_text(const SteppedRequest& r) {
  std::string out = r.kind == SteppedKind::kSeries   ? "a series string of "
                    : r.kind == SteppedKind::kLadder ? "a ladder of "
                                                     : "a shunt control of ";
  out += ohms_text(r.total_ohms);
  // An absent load and a source of 0 ohms are left out of the phrase, so an ideal source with no
  // load gives just the kind and its total.
  if (r.load_ohms) out += " into " + ohms_text(*r.load_ohms);
  if (r.source_ohms > 0.0) out += " from " + ohms_text(r.source_ohms);
  return out;
}

std::string part_too_small(const SteppedDesign& d) {
  const SteppedRequest& r = d.request;
  std::string out = position_text(d, d.refused_position) + " needs a part of " +
                    small_ohms_text(d.refused_part_ohms) + ", below --min-part " +
                    ohms_text(r.min_part_ohms);
  // A deepest position of 0 means that no position could be built, so there is no reach to quote.
  // This test has to come first, as the endings below quote the deepest figures.
  if (d.deepest_position == 0) return out + ": a larger --total or a smaller --min-part";
  // Here the fineness of the step is what makes the part small, so the advice is a larger step. In
  // the remaining case it is the depth, and deeper_text names what reaches further.
  if (d.small_part_cause == SmallPartCause::kStep)
    return out + ", for a step this fine (" + kind_text(r) + " reaches " +
           fixed_text(d.deepest_kind_db, 1) + " dB with a last part of " +
           ohms_text(d.smallest_part_ohms) + "): a larger step or a smaller --min-part";
  return out + "; these steps reach " + plain_number(d.deepest_db) + " dB at most (position " +
         std::to_string(d.deepest_position) + "), " + kind_text(r) + " " +
         fixed_text(d.deepest_kind_db, 1) + " dB with a last part of " +
         ohms_text(d.smallest_part_ohms) + ": " + deeper_text(r.kind);
}

}  // namespace

std::string stepped_refusal_text(const SteppedDesign& d) {
  const SteppedRequest& r = d.request;
  // Each case reads the fields that belong to its own refusal, so a design has to carry those
  // figures along with the reason.
  switch (d.refusal) {
    case SteppedRefusal::kLoadTooLow:
      // This refusal presupposes a load: load_ohms is dereferenced without a test.
      return "the ladder cannot reach " + position_text(d, d.refused_position) + " into --load " +
             ohms_text(*r.load_ohms) + ": the load must be at least " +
             ohms_text(d.least_load_ohms) + " there";
    case SteppedRefusal::kPartTooSmall:
      return part_too_small(d);
    case SteppedRefusal::kNotDeeper:
      // The comparison is with the position before, so the refused one is at least 2. If position
      // 5 would give 8.000 dB where position 4 already gives 8.100, the switch would turn louder
      // on a step meant to be quieter.
      return position_text(d, d.refused_position) + " built from " + series_table(r.series).name +
             " values would attenuate " + fixed_text(d.refused_built_db, 3) +
             " dB, no more than position " + std::to_string(d.refused_position - 1) + " (" +
             fixed_text(d.previous_built_db, 3) + " dB): a finer --series or a larger step";
    case SteppedRefusal::kNoSignal:
      // For this refusal refused_position counts settings, not depths, so it indexes d.settings
      // and the sections switched in stand in place of a depth.
      return "setting " + std::to_string(d.refused_position) + " (sections in " +
             sections_text(d.settings[d.refused_position - 1]) + ") built from " +
             series_table(r.series).name +
             " values passes no signal: a part across the line rounds to 0 ohms";
    case SteppedRefusal::kNone:
      break;
  }
  // An empty string stands for a design that was not refused.
  return {};
}

}  // namespace padcalc
