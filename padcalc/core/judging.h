// The judging of a pad: why its values cannot be built, the notes and status of a built pad,
// and the power in its parts with the ratings they need.
#pragma once

#include "padcalc/core/figures.h"
#include "padcalc/core/rating.h"
#include "padcalc/core/report.h"
#include "padcalc/core/request.h"
#include "padcalc/core/stock.h"

namespace padcalc {

// A pad that is not built, its notes saying why: no values and no figures (with a level, only
// the power into its input).
void set_aside(const Request& r, PadReport& p);

// Whether the pad's exact values cannot be built; if so it is set aside.
bool set_aside_if_unbuildable(const Request& r, PadReport& p);

// A pad the stock holds too few parts for: not built, its note naming the value it ran out of.
void set_aside_out_of_stock(const Request& r, const Shortage& shortage, PadReport& p);

// The notes of a built pad: parts rounded to 0 ohms, a short at the input, the figure that
// misses; and its status.
void judge(const Request& r, PadReport& p);

// Where a part's rating falls short (its stock row's below what it needs, or none of the list
// carrying it): a note saying so, naming the part, or with pair_part 1 or 2 the first or
// second part of that part's pair, of ohms.
void add_rating_note(const PartRating& rated, const char* part, double ohms, int pair_part,
                     PadReport& p);

// The power in the input, the load and every resistor at the request's level, and the
// rating each resistor needs.
void dissipation(const Request& r, PadReport& p);

}  // namespace padcalc
