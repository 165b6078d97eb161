// A stock of parts on hand: the values a builder has, how many of each, their power ratings
// and tolerances; the neighbours of a value among them, and whether a set of parts fits it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "padcalc/core/combine.h"
#include "padcalc/core/series.h"

namespace padcalc {

// One value of a stock: its row's figures, each optional but the value.
struct StockItem {
  double ohms = 0.0;
  std::optional<std::size_t> count;     // how many are on hand; none: no limit
  std::optional<double> rating_w;       // the parts' power rating
  std::optional<double> tolerance_pct;  // each part within +- this
  std::size_t line = 0;                 // the row's line in its file, from 1
};

// The largest value a stock may hold.
inline constexpr double kMaxStockOhms = 1.0e7;

// The parts a design may be built from, in ascending order of value, one row per value. Rows
// with a count of 0 are kept (their figures are the stock's), but no pick takes them.
struct Stock {
  std::string file;  // the file it was read from, as named
  std::vector<StockItem> items;
  std::vector<double> on_hand_ohms;  // the values of the items with a count above 0, ascending
};

// The stock's item of exactly this value; nullptr if it holds none.
const StockItem* stock_item(const Stock& stock, double ohms);

// The values on hand next to r: lower <= r <= upper, both r when the stock holds r; beyond the
// stock's ends its end value on both sides; with none on hand, the stock's values all the same
// (none of them fits a pad). A value that is not finite, or not above 0, is its own neighbour
// on both sides, as for a series; so is every value of an empty stock.
Neighbours stock_neighbours(double r, const Stock& stock);

// The standard values a part takes its value from: the stock where there is one, else the
// series. Every pick goes through these two.
Neighbours standard_neighbours(double r, Series series, const Stock* stock);
double nearest_standard(double r, Series series, const Stock* stock);
// The neighbour nearer to r: as nearer_neighbour for a series; for a stock, whose values are
// the file's own decimals, by the differences alone, the lower one on a tie.
double nearer_standard(const Neighbours& n, double r, const Stock* stock);

// Of all pairs of values on hand (a value twice only where two are on hand), in series or in
// parallel, the one nearest exact_ohms, as nearest_pair picks it from a series; with none on
// hand, of all the stock's values, and with one value on hand once, that value twice (a pair
// the stock then falls short of).
ResistorPair nearest_stock_pair(double exact_ohms, const Stock& stock);
// The pair from the stock where there is one, else from the series.
ResistorPair nearest_standard_pair(double exact_ohms, Series series, const Stock* stock);

// A value a set of parts needs more of than the stock holds.
struct Shortage {
  double ohms = 0.0;
  std::size_t needed = 0;
  std::size_t on_hand = 0;
};

// The first value (ascending) of which the parts, each used `times` over, need more than the
// stock holds; nullopt when the stock holds enough of every one (0-ohm wires and open parts
// need none, a value the stock lacks is short of all it needs).
std::optional<Shortage> stock_shortage(const Stock& stock, std::span<const double> parts_ohms,
                                       std::size_t times = 1);

}  // namespace padcalc
