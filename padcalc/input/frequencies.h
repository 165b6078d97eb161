// The frequencies of --freq: one, a list or a range as the value options take them (sweep.h),
// or a log-spaced range START:STOP:decN of N points a decade, as SPICE's dec.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "padcalc/input/sweep.h"

namespace padcalc {

class FrequencyList {
 public:
  FrequencyList() = default;
  explicit FrequencyList(ValueList linear) : linear_(std::move(linear)) {}
  // count points from start_hz up, per_decade of them a decade; where stop_hz lies between two
  // of them, the count - 1 steps spread evenly from start_hz to stop_hz instead, as ngspice's
  // dec spreads them.
  static FrequencyList log_spaced(double start_hz, double stop_hz, std::size_t per_decade,
                                  std::size_t count);

  std::size_t size() const { return log_ ? count_ : linear_.size(); }
  // The i-th frequency in hertz: of a log-spaced range START times 10^(i / N), every whole
  // decade exact (1e7:1e10:dec20 gives 1e7, 1.122e7, ..., 1e8, ..., 1e10); of one whose STOP
  // is off those points START times (STOP / START)^(i / (count - 1)), the last STOP itself.
  double operator[](std::size_t i) const;

 private:
  ValueList linear_;
  bool log_ = false;
  double start_hz_ = 0.0;
  double stop_hz_ = 0.0;  // 0 where STOP is one of the points a decade
  std::size_t per_decade_ = 0;
  std::size_t count_ = 0;
};

// The most points a decade of a log-spaced range.
inline constexpr std::size_t kMaxPointsPerDecade = 100000;

// The frequencies of the text, every one finite, from 0 Hz up and ascending; nullopt with the
// reason in error, to follow the option's name ("takes frequencies in ascending order").
std::optional<FrequencyList> parse_frequency_list(std::string_view text, std::string& error);

}  // namespace padcalc
