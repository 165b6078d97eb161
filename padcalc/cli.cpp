#include "padcalc/cli.h"

#include <string>
#include <string_view>
#include <vector>

#include "padcalc/options.h"
#include "padcalc/report.h"
#include "padcalc/strings.h"
#include "padcalc/writers.h"

namespace padcalc {

int run_cli(const std::vector<std::string_view>& args, std::string& out, std::string& err) {
  const ParsedArgs parsed = parse_args(args);
  switch (parsed.action) {
    case ParsedArgs::Action::kHelp:
      out = usage_text();
      return kExitOk;
    case ParsedArgs::Action::kVersion:
      out = std::string(kVersion) + "\n";
      return kExitOk;
    case ParsedArgs::Action::kError:
      err = parsed.error + "\n";
      return kExitBadCommandLine;
    case ParsedArgs::Action::kRun:
      break;
  }
  const Request& request = parsed.request;
  if (const DesignDecision decision = decide(request); !decision.designable) {
    err = "padcalc: --loss " + plain_number(request.loss_db) +
          " is not above the minimum pad loss of " + format("%.2f", decision.min_loss_db) + " dB\n";
    return kExitNoPad;
  }
  out = write_report(make_report(request));
  return kExitOk;
}

}  // namespace padcalc
