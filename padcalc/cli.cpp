#include "padcalc/cli.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "padcalc/batch.h"
#include "padcalc/input/stepped_options.h"
#include "padcalc/options.h"
#include "padcalc/report.h"
#include "padcalc/runs.h"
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
  if (parsed.mode == ParsedArgs::Mode::kStepped) return run_stepped(*parsed.stepped, out, err);
  if (parsed.mode != ParsedArgs::Mode::kSingle) {
    BlockWriter writer(&out);
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* messages = open_memstream(&text, &size);
    const int status = run_many(parsed, writer, messages);
    std::fclose(messages);
    err.assign(text, size);
    std::free(text);
    return status;
  }
  const Request& request = parsed.request;
  if (const std::string reason = no_pad_reason(request); !reason.empty()) {
    err = "padcalc: " + reason + "\n";
    return kExitNoPad;
  }
  out = write_report(make_report(request));
  if (request.format == Format::kCsv && !request.csv_header) out.erase(0, out.find('\n') + 1);
  return kExitOk;
}

int run_padcalc(const std::vector<std::string_view>& args, int out_fd, std::FILE* err) {
  const ParsedArgs parsed = parse_args(args);
  BlockWriter writer(out_fd);
  if (parsed.action == ParsedArgs::Action::kRun && parsed.mode != ParsedArgs::Mode::kSingle &&
      parsed.mode != ParsedArgs::Mode::kStepped)
    return run_many(parsed, writer, err);
  std::string out;
  std::string messages;
  const int status = run_cli(args, out, messages);
  std::fwrite(messages.data(), 1, messages.size(), err);
  writer.write(out);
  if (!writer.flush()) {
    std::fprintf(err, "padcalc: cannot write the output: %s\n", writer.reason().c_str());
    return kExitOutputFailed;
  }
  return status;
}

}  // namespace padcalc
