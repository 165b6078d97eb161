// The stock's look-ups: items by value, neighbours among the values on hand, pairs of them, and
// whether the parts of a design fit what is on hand.
#include "padcalc/core/stock.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "padcalc/core/combine.h"
#include "padcalc/core/series.h"

namespace padcalc {

const StockItem* stock_item(const Stock& stock, double ohms) {
  const auto it = std::lower_bound(stock.items.begin(), stock.items.end(), ohms,
                                   [](const StockItem& item, double v) { return item.ohms < v; });
  return it != stock.items.end() && it->ohms == ohms ? &*it : nullptr;
}

namespace {

// Every value of the stock, on hand or not, ascending.
std::vector<double> all_values(const Stock& stock) {
  std::vector<double> values;
  for (const StockItem& item : stock.items) values.push_back(item.ohms);
  return values;
}

// The values next to r among the values, ascending, as stock_neighbours gives them.
Neighbours neighbours_among(double r, const std::vector<double>& values) {
  if (!std::isfinite(r) || !(r > 0.0) || values.empty()) return {r, r};
  const auto at_or_above = std::lower_bound(values.begin(), values.end(), r);
  if (at_or_above == values.end()) return {values.back(), values.back()};
  if (*at_or_above == r || at_or_above == values.begin()) return {*at_or_above, *at_or_above};
  return {*(at_or_above - 1), *at_or_above};
}

}  // namespace

Neighbours stock_neighbours(double r, const Stock& stock) {
  // With none on hand, the stock's values all the same: the pad is then short of a value the
  // stock names, not of its own exact value.
  return stock.on_hand_ohms.empty() ? neighbours_among(r, all_values(stock))
                                    : neighbours_among(r, stock.on_hand_ohms);
}

Neighbours standard_neighbours(double r, Series series, const Stock* stock) {
  return stock != nullptr ? stock_neighbours(r, *stock) : series_neighbours(r, series);
}

double nearer_standard(const Neighbours& n, double r, const Stock* stock) {
  if (stock == nullptr) return nearer_neighbour(n, r);
  return r - n.lower <= n.upper - r ? n.lower : n.upper;
}

double nearest_standard(double r, Series series, const Stock* stock) {
  if (stock == nullptr) return nearest_in_series(r, series);
  return nearer_standard(stock_neighbours(r, *stock), r, stock);
}

ResistorPair nearest_stock_pair(double exact_ohms, const Stock& stock) {
  std::vector<double> single;
  for (const StockItem& item : stock.items)
    if (item.count && *item.count == 1) single.push_back(item.ohms);
  if (stock.on_hand_ohms.empty()) return nearest_pair(exact_ohms, all_values(stock), {});
  const ResistorPair pair = nearest_pair(exact_ohms, stock.on_hand_ohms, single);
  // One value on hand once makes no pair: the value twice, which the stock falls short of.
  if (pair.first_ohms == 0.0 && stock.on_hand_ohms.size() == 1)
    return nearest_pair(exact_ohms, stock.on_hand_ohms, {});
  return pair;
}

ResistorPair nearest_standard_pair(double exact_ohms, Series series, const Stock* stock) {
  return stock != nullptr ? nearest_stock_pair(exact_ohms, *stock)
                          : nearest_pair(exact_ohms, series);
}

std::optional<Shortage> stock_shortage(const Stock& stock, std::span<const double> parts_ohms,
                                       std::size_t times) {
  std::map<double, std::size_t> needed;
  for (double ohms : parts_ohms)
    if (ohms > 0.0 && std::isfinite(ohms)) needed[ohms] += times;
  for (const auto& [ohms, count] : needed) {
    const StockItem* item = stock_item(stock, ohms);
    if (item == nullptr) return Shortage{ohms, count, 0};
    if (item->count && *item->count < count) return Shortage{ohms, count, *item->count};
  }
  return std::nullopt;
}

}  // namespace padcalc
