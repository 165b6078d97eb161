#include "padcalc/cli.h"

#include "padcalc/options.h"
#include "padcalc/report.h"

namespace padcalc {

int run_cli(const std::vector<std::string_view>& args, std::string& out, std::string& err) {
  const ParsedArgs parsed = parse_args(args);
  switch (parsed.action) {
    case ParsedArgs::Action::kHelp:
      out = kUsage;
      return 0;
    case ParsedArgs::Action::kVersion:
      out = std::string(kVersion) + "\n";
      return 0;
    case ParsedArgs::Action::kError:
      err = parsed.error + "\n";
      return 2;
    case ParsedArgs::Action::kRun:
      break;
  }
  out = format_report(make_report(parsed.request));
  return 0;
}

}  // namespace padcalc
