// The power rating a resistor needs: its dissipation with a margin, the rating derated for the
// heat around it, and the smallest rating of a list that carries it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "padcalc/core/stock.h"

namespace padcalc {

// The ratings a part may be chosen from, in watts, ascending; the margin (a part runs at most
// at 1/margin of its derated rating), and the derating: the full rating up to derate_from_c,
// falling linearly to none at derate_to_c.
struct RatingRule {
  static constexpr std::size_t kMostRatings = 16;
  std::array<double, kMostRatings> ratings_w = {0.05, 0.0625, 0.1, 0.125, 0.25, 0.5, 1.0, 2.0};
  std::size_t rating_count = 8;
  double margin = 2.0;
  double ambient_c = 25.0;
  double derate_from_c = 70.0;
  double derate_to_c = 155.0;

  std::span<const double> ratings() const { return {ratings_w.data(), rating_count}; }
};

// The share of its rating a part may dissipate at the rule's ambient: 1 up to derate_from_c,
// 0 from derate_to_c on.
double derating_factor(const RatingRule& rule);

// The rating a part dissipating dissipation_w needs before the list is consulted: the
// dissipation times the margin over the derating factor (0 for none; infinite where the
// derating leaves nothing of any rating).
double needed_rating_w(const RatingRule& rule, double dissipation_w);

// The smallest rating of the list that carries needed_w; NaN where none does.
double smallest_rating_w(const RatingRule& rule, double needed_w);

// Why a part's rating falls short: none of the list carries it, or its stock rating is below
// what it needs.
enum class RatingLack { kNone, kNoRating, kStockShort };

// A part's rating in watts (NaN: none) and, where it falls short, the rating it needs.
struct PartRating {
  double rating_w = 0.0;
  RatingLack lack = RatingLack::kNone;
  double needed_w = 0.0;
};

// The rating of a part of ohms dissipating dissipation_w: stock_rating_w where the stock gives
// one (short where the part needs more), else the smallest of the list that carries it. A
// wire (0 ohms) or a part of unknown dissipation (NaN) has none, and lacks nothing.
PartRating rate_part(const RatingRule& rule, std::optional<double> stock_rating_w, double ohms,
                     double dissipation_w);
// The same with the stock row of ohms giving stock_rating_w, where a stock is given and its
// row gives one.
PartRating rate_stocked_part(const RatingRule& rule, const Stock* stock, double ohms,
                             double dissipation_w);

}  // namespace padcalc
