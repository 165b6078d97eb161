// Derating and the choice of a power rating.
#include "padcalc/core/rating.h"

#include <cmath>
#include <limits>

namespace padcalc {

double derating_factor(const RatingRule& rule) {
  if (rule.ambient_c <= rule.derate_from_c) return 1.0;
  if (rule.ambient_c >= rule.derate_to_c) return 0.0;
  // The two returns above leave derate_from_c < ambient_c < derate_to_c, so the divisor is
  // positive. With the default limits, an ambient of 112.5 gives 42.5 / 85 = 0.5.
  return (rule.derate_to_c - rule.ambient_c) / (rule.derate_to_c - rule.derate_from_c);
}

double needed_rating_w(const RatingRule& rule, double dissipation_w) {
  // Tested before the factor, so that a part dissipating nothing needs 0 even where the derating
  // leaves no rating, not infinity.
  if (dissipation_w == 0.0) return 0.0;
  const double factor = derating_factor(rule);
  if (factor == 0.0) return std::numeric_limits<double>::infinity();
  return dissipation_w * rule.margin / factor;
}

double smallest_rating_w(const RatingRule& rule, double needed_w) {
  // The first hit is the smallest only because the list ascends; an infinite need passes every
  // finite rating.
  for (double rating : rule.ratings())
    if (rating >= needed_w) return rating;
  return std::numeric_limits<double>::quiet_NaN();
}

PartRating rate_part(const RatingRule& rule, std::optional<double> stock_rating_w, double ohms,
                     double dissipation_w) {
  PartRating out;
  // Without this return, a NaN dissipation would fail every comparison with the list and be
  // reported as kNoRating.
  if (ohms == 0.0 || std::isnan(dissipation_w)) {
    out.rating_w = std::numeric_limits<double>::quiet_NaN();
    return out;
  }
  out.needed_w = needed_rating_w(rule, dissipation_w);
  if (stock_rating_w) {
    out.rating_w = *stock_rating_w;
    // The stock's rating stays in rating_w even when short; the list is not tried instead.
    if (out.rating_w < out.needed_w) out.lack = RatingLack::kStockShort;
  } else {
    out.rating_w = smallest_rating_w(rule, out.needed_w);
    if (std::isnan(out.rating_w)) out.lack = RatingLack::kNoRating;
  }
  return out;
}

PartRating rate_stocked_part(const RatingRule& rule, const Stock* stock, double ohms,
                             double dissipation_w) {
  const StockItem* item = stock != nullptr ? stock_item(*stock, ohms) : nullptr;
  return rate_part(rule, item != nullptr ? item->rating_w : std::nullopt, ohms, dissipation_w);
}

}  // namespace padcalc
