/*
 * Turns the text of an option into its values and numbers the combinations of four such lists. A
 * range is kept as start, step, stop and count, and ValueList works out each value from its index
 * when asked. Sweep does likewise: it stores the axes with a checked product of their sizes and
 * splits a point's index into one per axis.
 */
#include "padcalc/input/sweep.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "padcalc/input/number_arg.h"
#include "padcalc/text/text.h"

namespace padcalc {

namespace {

// Digits after the decimal point of a plain decimal ("0.25" has 2, "3" 0); -1 with an
// exponent.
int decimals_of(std::string_view text) {
  if (text.find_first_of("eE") != text.npos) return -1;
  const std::size_t dot = text.find('.');
  return dot == text.npos ? 0 : static_cast<int>(text.size() - dot - 1);
}

// A number of a list; one beyond the range of a double is taken as infinite, for the
// option's range check to refuse.
bool list_number(std::string_view text, double& value) {
  switch (parse_number(text, value)) {
    case NumberText::kNumber:
      return true;
    case NumberText::kOutOfRange:
      value = text.starts_with('-') ? -INFINITY : INFINITY;
      return true;
    case NumberText::kNotANumber:
      break;
  }
  return false;
}

// Gives one part more than there are separators, empty parts included, so a single part from ':'
// means the text is no range.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == text.npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::string quoted(std::string_view text) {
  return "\"" + escaped(text) + "\"";
}

}  // namespace

bool is_value_list(std::string_view text) {
  return text.find_first_of(",:") != text.npos;
}

double ValueList::operator[](std::size_t i) const {
  if (!range_) return list_[i];
  if (i + 1 == count_ &&
      std::fabs(start_ + static_cast<double>(i) * step_ - stop_) <= 1e-9 * std::fabs(step_))
    return stop_;
  const double v = start_ + static_cast<double>(i) * step_;
  if (decimals_ < 0 || decimals_ > 15) return v;
  // Rounds away binary error: in 0.1:0.5:0.1 the value at index 2 comes out as
  // 0.30000000000000004, scales to 3 and returns as 3 / 10 = 0.3. From 2^53 up a double no longer
  // holds every whole number, so there v stays as computed.
  const double scale = std::pow(10.0, decimals_);
  const double scaled = std::round(v * scale);
  return std::fabs(scaled) < 9007199254740992.0 ? scaled / scale : v;
}

double ValueList::min() const {
  // A range runs one way, downwards if STEP is negative, so its extremes are its two ends.
  if (range_) return std::min((*this)[0], (*this)[count_ - 1]);
  return *std::min_element(list_.begin(), list_.end());
}

double ValueList::max() const {
  if (range_) return std::max((*this)[0], (*this)[count_ - 1]);
  return *std::max_element(list_.begin(), list_.end());
}

std::optional<ValueList> parse_value_list(std::string_view text, std::string& error) {
  ValueList list;
  const std::vector<std::string_view> range = split(text, ':');
  if (range.size() == 1) {
    for (std::string_view item : split(text, ',')) {
      double v = 0.0;
      if (!list_number(item, v)) {
        error = "needs numbers, not " + quoted(text);
        return std::nullopt;
      }
      if (list.list_.size() == kMaxListValues) {
        error = "takes at most 10000000 values";
        return std::nullopt;
      }
      list.list_.push_back(v);
    }
    return list;
  }
  double start = 0.0, stop = 0.0, step = 0.0;
  if (range.size() != 3 || !list_number(range[0], start) || !list_number(range[1], stop) ||
      !list_number(range[2], step)) {
    error = "needs a range START:STOP:STEP of numbers, not " + quoted(text);
    return std::nullopt;
  }
  if (std::isinf(start) || std::isinf(stop)) {
    list.list_ = {start, stop};  // out of every option's range
    return list;
  }
  // Dividing by it would give 0 steps and pass as a range of one value.
  if (std::isinf(step)) {
    error = "range " + escaped(text) + " has an infinite step";
    return std::nullopt;
  }
  const double steps = (stop - start) / step;
  // The sign of steps tells whether STEP leads towards STOP: 10:1:-1 gives 9, 10:1:1 gives -9. The
  // negated comparison also refuses NaN.
  if (step == 0.0 || !(steps > -1e-9)) {
    error = "range " + escaped(text) + " never reaches its stop from its start";
    return std::nullopt;
  }
  if (!(steps < static_cast<double>(kMaxListValues))) {
    error = "takes at most 10000000 values";
    return std::nullopt;
  }
  list.range_ = true;
  list.start_ = start;
  list.stop_ = stop;
  list.step_ = step;
  // The allowance saves an end lost to rounding: for 0.1:0.3:0.1 the division gives just under 2,
  // which floor alone would make 1, dropping 0.3.
  list.count_ = static_cast<std::size_t>(std::floor(steps + 1e-9)) + 1;
  const int d_start = decimals_of(range[0]), d_step = decimals_of(range[2]);
  list.decimals_ = d_start < 0 || d_step < 0 ? -1 : std::max(d_start, d_step);
  return list;
}

Sweep::Sweep(std::array<ValueList, kSweepAxes> axes) : axes_(std::move(axes)) {
  std::uint64_t n = 1;
  for (const ValueList& a : axes_) {
    const std::uint64_t k = std::max<std::uint64_t>(a.size(), 1);
    // Dividing the limit tests the product before it is formed, so n * k cannot overflow. An empty
    // axis counts as 1.
    if (n > kMaxSweepPoints / k) {
      size_ = 0;
      return;
    }
    n *= k;
  }
  size_ = n;
}

SweepPoint Sweep::operator[](std::uint64_t i) const {
  SweepPoint point{};
  // Reads i as a number with one digit per axis, the last axis lowest. With sizes 1, 1, 3, 2,
  // index 3 gives level 3 % 2 = 1, then loss 1 % 3 = 1. An absent level stays 0.0.
  for (std::size_t a = kSweepAxes; a-- > 0;) {
    const ValueList& list = axes_[a];
    if (list.size() == 0) continue;  // an absent level
    const std::uint64_t k = list.size();
    point[a] = list[static_cast<std::size_t>(i % k)];
    i /= k;
  }
  return point;
}

bool Sweep::loss_alone() const {
  for (std::size_t a = 0; a < kSweepAxes; ++a)
    if (a != static_cast<std::size_t>(SweepAxis::kLoss) && axes_[a].size() > 1) return false;
  return axis(SweepAxis::kLoss).size() > 1;
}

}  // namespace padcalc
