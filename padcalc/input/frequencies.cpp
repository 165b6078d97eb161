// Lists of frequencies, linear as the value options' or log-spaced.
#include "padcalc/input/frequencies.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "padcalc/input/number_arg.h"
#include "padcalc/input/sweep.h"
#include "padcalc/text/numbers.h"
#include "padcalc/text/text.h"

namespace padcalc {

namespace {

// A log-spaced range's STEP: "dec" and its points a decade ("dec20"); 0 when it is not one.
std::size_t points_per_decade(std::string_view step) {
  if (!step.starts_with("dec")) return 0;
  step.remove_prefix(3);
  // Digits alone: no sign, point or exponent.
  if (step.empty() || step.find_first_not_of("0123456789") != step.npos) return 0;
  double n = 0.0;
  // Digits alone can still give 0 or a number beyond a double, and both come back as 0, so "dec0"
  // counts as no log step.
  if (parse_number(step, n) != NumberText::kNumber || n != std::floor(n) || n < 1.0 ||
      n > static_cast<double>(kMaxPointsPerDecade))
    return 0;
  return static_cast<std::size_t>(n);
}

// Relies on parse_frequency_list to pass only text with two colons or more. A third colon stays in
// the last part, so "1:2:3:dec20" is refused for its STEP.
std::optional<FrequencyList> log_range(std::string_view text, std::string& error) {
  const std::size_t first = text.find(':'), second = text.find(':', first + 1);
  const std::string_view start = text.substr(0, first);
  const std::string_view stop = text.substr(first + 1, second - first - 1);
  const std::size_t n = points_per_decade(text.substr(second + 1));
  double start_hz = 0.0, stop_hz = 0.0;
  if (n == 0 || parse_number(start, start_hz) != NumberText::kNumber ||
      parse_number(stop, stop_hz) != NumberText::kNumber) {
    error = "needs START:STOP:decN, N a whole number of points a decade from 1 to " +
            std::to_string(kMaxPointsPerDecade) + ", not \"" + escaped(text) + "\"";
    return std::nullopt;
  }
  // STOP may equal START, which gives a single point. START must be above 0 because the ratio and
  // its logarithm need it.
  if (!(start_hz > 0.0) || !(stop_hz >= start_hz) || !std::isfinite(stop_hz)) {
    error = "takes a log-spaced range from above 0 Hz up to a STOP not below START";
    return std::nullopt;
  }
  // Every point up to STOP, within a billionth of a step.
  const double decade_steps = std::log10(stop_hz / start_hz) * static_cast<double>(n);
  const double steps = std::floor(decade_steps + 1e-9);
  // A ratio too large for a double makes steps infinite, which fails this test too. Staying below
  // the limit leaves room for the extra point at START.
  if (!(steps < static_cast<double>(kMaxListValues))) {
    error = "takes at most " + std::to_string(kMaxListValues) + " values";
    return std::nullopt;
  }
  // 100:500:dec10 spans about 6.99 steps, so STOP is off the points and is kept, with a count of
  // 7. 1e7:1e10:dec20 spans 60, so STOP is dropped and the count is 61. With no whole step the one
  // point is START.
  const bool on_points = decade_steps - steps <= 1e-9 || steps == 0.0;
  return FrequencyList::log_spaced(start_hz, on_points ? 0.0 : stop_hz, n,
                                   static_cast<std::size_t>(steps) + 1);
}

}  // namespace

FrequencyList FrequencyList::log_spaced(double start_hz, double stop_hz, std::size_t per_decade,
                                        std::size_t count) {
  FrequencyList list;
  list.log_ = true;
  list.start_hz_ = start_hz;
  list.stop_hz_ = stop_hz;
  list.per_decade_ = per_decade;
  list.count_ = count;
  return list;
}

double FrequencyList::operator[](std::size_t i) const {
  if (!log_) return linear_[i];
  if (stop_hz_ > 0.0) {
    // Returned as given, so that rounding in pow cannot move the last point.
    if (i + 1 == count_) return stop_hz_;
    const double steps = static_cast<double>(count_ - 1);
    return start_hz_ * std::pow(stop_hz_ / start_hz_, static_cast<double>(i) / steps);
  }
  // Splitting i keeps the first exponent whole: at 20 points a decade, point 25 is START times
  // 10^1 times 10^(5/20), about 17.78 times START.
  const std::size_t decades = i / per_decade_, rest = i % per_decade_;
  const double within =
      rest == 0 ? 1.0
                : std::pow(10.0, static_cast<double>(rest) / static_cast<double>(per_decade_));
  return start_hz_ * (std::pow(10.0, static_cast<double>(decades)) * within);
}

std::optional<FrequencyList> parse_frequency_list(std::string_view text, std::string& error) {
  // Two different colons and no comma are needed for a log range; other text, such as a list with
  // a "dec" item, goes to parse_value_list.
  if (const std::size_t colon = text.rfind(':');
      colon != text.npos && text.substr(colon + 1).starts_with("dec") && text.find(':') != colon &&
      text.find(',') == text.npos)
    return log_range(text, error);
  std::optional<ValueList> values = parse_value_list(text, error);
  if (!values) return std::nullopt;
  for (std::size_t i = 0; i < values->size(); ++i) {
    const double hz = (*values)[i];
    if (!(hz >= 0.0 && std::isfinite(hz))) {
      error = "takes frequencies from 0 Hz up, not " + plain_number(hz);
      return std::nullopt;
    }
    // The comparison is strict, so a repeated frequency is refused as well.
    if (i > 0 && !(hz > (*values)[i - 1])) {
      error = "takes frequencies in ascending order";
      return std::nullopt;
    }
  }
  return FrequencyList(std::move(*values));
}

}  // namespace padcalc
