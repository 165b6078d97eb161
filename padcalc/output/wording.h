// The core's facts in words: the notes on a pad, a pair of parts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "padcalc/core/combine.h"
#include "padcalc/core/rating.h"
#include "padcalc/core/report.h"
#include "padcalc/core/series.h"
#include "padcalc/core/stepped.h"
#include "padcalc/core/stock.h"

namespace padcalc {

// The note as one sentence ("R1 rounds to 0 ohms in E24, a wire"), its targets and tolerances
// those of the request.
std::string note_text(const Request& request, const Note& note);

// Why a part's rating falls short, in one sentence naming the part, under the rule.
std::string rating_lack_text(const std::string& part, const PartRating& rating,
                             const RatingRule& rule);

// A stepped attenuator's rating notes, one sentence each ("R3 of section 2 needs ...").
std::vector<std::string> stepped_rating_notes(const SteppedDesign& design);

// The sentence of a note whose words never change ("the input is a short: no level can be
// fed"); empty for a note whose words carry its part, values or the request's.
std::string_view fixed_note_text(NoteKind kind);

// The same for a stepped attenuator's values.
const char* stepped_values_name(const SteppedRequest& request);

// "Series E24", or "Stock parts.csv (12 values)": where the values come from, for a heading.
std::string values_heading(Series series, const Stock* stock);

// "820+180" in series, "1100||11000" in parallel; empty for no pair.
std::string pair_text(const ResistorPair& pair);

}  // namespace padcalc
