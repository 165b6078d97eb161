// Sweeps: a value option given as a list ("3,6,10,20") or an inclusive range START:STOP:STEP
// ("1:40:1"), and the run over every combination of the swept options.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace padcalc {

// Whether an option's text asks for more than one value.
bool is_value_list(std::string_view text);

// The values of one option: one number, a list, or a range whose i-th value is
// START + i*STEP (not a running sum, so no error accumulates), up to STOP inclusive within a
// billionth of a step; with START and STEP written in D decimals each value is the D-decimal
// number it stands for (0.1:0.3:0.1 gives 0.1, 0.2, 0.3), and the last one is STOP itself
// when it lands there.
class ValueList {
 public:
  ValueList() = default;
  explicit ValueList(double value) : list_{value} {}

  std::size_t size() const { return range_ ? count_ : list_.size(); }
  double operator[](std::size_t i) const;
  double min() const;
  double max() const;

 private:
  friend std::optional<ValueList> parse_value_list(std::string_view, std::string&);
  std::vector<double> list_;
  bool range_ = false;
  double start_ = 0.0;
  double step_ = 0.0;
  double stop_ = 0.0;
  std::size_t count_ = 0;
  int decimals_ = -1;  // of START and STEP; -1 when they are not plain decimals
};

// At most this many values in one option.
inline constexpr std::size_t kMaxListValues = 10'000'000;

// The values of an option's text; nullopt with the reason in error (for instance
// "needs numbers, not \"3,x\"", to follow the option's name).
std::optional<ValueList> parse_value_list(std::string_view text, std::string& error);

// The swept options, in the order of their nesting: Z(in) varies slowest, then Z(out), then
// the loss, then the level fastest.
enum class SweepAxis { kZin, kZout, kLoss, kLevel };
inline constexpr std::size_t kSweepAxes = 4;

// One point of a sweep: its value on each axis.
using SweepPoint = std::array<double, kSweepAxes>;

class Sweep {
 public:
  // An axis without a list holds one value; the level's may be absent (an empty list).
  explicit Sweep(std::array<ValueList, kSweepAxes> axes);

  // Every combination; 0 when the count would pass kMaxSweepPoints.
  std::uint64_t size() const { return size_; }
  SweepPoint operator[](std::uint64_t i) const;
  const ValueList& axis(SweepAxis a) const { return axes_[static_cast<std::size_t>(a)]; }
  // Only the loss takes more than one value.
  bool loss_alone() const;

 private:
  std::array<ValueList, kSweepAxes> axes_;
  std::uint64_t size_ = 0;
};

inline constexpr std::uint64_t kMaxSweepPoints = 1'000'000'000'000ULL;

}  // namespace padcalc
