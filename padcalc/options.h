// The command line of padcalc: its options, their limits and the request they make.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "padcalc/series.h"

namespace padcalc {

enum class Format { kText, kCsv, kJson };

// A checked request: every value within its limits and the loss above the minimum pad loss.
struct Request {
  double z_in = 0.0;   // ohms
  double z_out = 0.0;  // ohms
  double loss = 0.0;   // dB
  double db = 10.0;    // 10 for a power/dBm pad, 20 for a voltage/current pad
  Series series = Series::kE24;
  bool has_level = false;
  double level_dbm = 0.0;  // power into the pad's input, with has_level
  Format format = Format::kText;
};

struct ParsedArgs {
  enum class Action { kRun, kHelp, kVersion, kError };
  Action action = Action::kError;
  Request request;
  std::string error;  // one line, "padcalc: ...", with kError
};

// Limits of the inputs, closed ranges.
inline constexpr double kMinImpedance = 1.0;
inline constexpr double kMaxImpedance = 10000.0;
inline constexpr double kMinLoss = 0.5;
inline constexpr double kMaxLoss = 60.0;
inline constexpr double kMinLevel = -120.0;
inline constexpr double kMaxLevel = 60.0;

// The arguments after the program name, parsed and checked.
ParsedArgs parse_args(const std::vector<std::string_view>& args);

// A whole argument as a finite decimal number ("600", "0.5", "-10", "1e3"); false otherwise.
bool parse_number(std::string_view text, double& value);

extern const char kUsage[];
extern const char kVersion[];

}  // namespace padcalc
