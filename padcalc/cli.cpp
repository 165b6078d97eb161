#include "padcalc/cli.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "padcalc/core/report.h"
#include "padcalc/formats.h"
#include "padcalc/input/options.h"
#include "padcalc/input/stepped_options.h"
#include "padcalc/io/block_writer.h"
#include "padcalc/output/wording.h"
#include "padcalc/output/writers.h"
#include "padcalc/runs.h"

namespace padcalc {

namespace {

// Each reason, on err; kExitNoPad.
int report_none_built(const std::vector<std::string>& reasons, std::FILE* err) {
  for (const std::string& reason : reasons) std::fprintf(err, "padcalc: %s\n", reason.c_str());
  return kExitNoPad;
}

// One parsed command line: the help, the version, the message of a bad one, or its designs,
// written to out (the caller flushes it) and err.
int run_parsed(const ParsedArgs& parsed, BlockWriter& out, std::FILE* err) {
  switch (parsed.action) {
    case ParsedArgs::Action::kHelp:
      out.write(usage_text());
      return kExitOk;
    case ParsedArgs::Action::kVersion:
      out.write(std::string(kVersion) + "\n");
      return kExitOk;
    case ParsedArgs::Action::kError:
      std::fprintf(err, "%s\n", parsed.error.c_str());
      return kExitBadCommandLine;
    case ParsedArgs::Action::kRun:
      break;
  }
  if (parsed.mode == ParsedArgs::Mode::kStepped) return run_stepped(*parsed.stepped, out, err);
  if (parsed.mode != ParsedArgs::Mode::kSingle) return run_many(parsed, out, err);
  if (const std::string reason = no_pad_reason(parsed.request); !reason.empty()) {
    std::fprintf(err, "padcalc: %s\n", reason.c_str());
    return kExitNoPad;
  }
  const Report report = make_report(parsed.request);
  const std::vector<std::string> none_built = none_built_reasons(report);
  // A file of the one pad: nothing to write of a pad that is not built.
  if (parsed.output.format == Format::kTouchstone && !none_built.empty())
    return report_none_built(none_built, err);
  writers_of(parsed.output.format).design(report, parsed.output, out);
  // A design none of whose pads is built designs nothing: it fails, and says why.
  if (!none_built.empty()) return report_none_built(none_built, err);
  return kExitOk;
}

}  // namespace

int run_cli(const std::vector<std::string_view>& args, std::string& out, std::string& err) {
  BlockWriter writer(&out);
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* messages = open_memstream(&text, &size);
  const int status = run_parsed(parse_args(args), writer, messages);
  writer.flush();
  std::fclose(messages);
  err.assign(text, size);
  std::free(text);
  return status;
}

int run_padcalc(const std::vector<std::string_view>& args, int out_fd, std::FILE* err) {
  BlockWriter writer(out_fd);
  const int status = run_parsed(parse_args(args), writer, err);
  // A run of many designs has flushed its output and reported a failure to write it.
  if (status != kExitOutputFailed && !writer.flush()) {
    std::fprintf(err, "padcalc: cannot write the output: %s\n", writer.reason().c_str());
    return kExitOutputFailed;
  }
  return status;
}

}  // namespace padcalc
