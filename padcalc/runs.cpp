#include "padcalc/runs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "padcalc/batch.h"
#include "padcalc/bridged.h"
#include "padcalc/cli.h"
#include "padcalc/options.h"
#include "padcalc/report.h"
#include "padcalc/series.h"
#include "padcalc/strings.h"
#include "padcalc/sweep.h"
#include "padcalc/writers.h"

namespace padcalc {

namespace {

// How each design of a run is written: csv rows after the design's input columns, a JSON
// line, or a text report.
class DesignWriter {
 public:
  // counter_name: "line" for a batch, "design" for a sweep; title the same for the text.
  DesignWriter(const Request& defaults, const char* counter_name, const char* title,
               bool level_column)
      : format_(defaults.format),
        counter_name_(counter_name),
        title_(title),
        level_column_(level_column) {
    layout_.level = level_column;
    layout_.combine = defaults.combine;
    layout_.spread = defaults.tolerance_pct.has_value();
    layout_.bridged = wants_pad(defaults, Pad::kBridgedT) || wants_pad(defaults, Pad::kBridgedH);
    header_ = defaults.csv_header;
  }

  // The output's header: the csv header row, or nothing.
  std::string header() const {
    if (format_ != Format::kCsv || !header_) return {};
    return std::string(counter_name_) + ",zin,zout,loss,type,series" +
           (level_column_ ? ",level," : ",") + csv_header(layout_) + "\n";
  }

  void write(const Report& rep, std::size_t counter, std::string& out) {
    const Request& q = rep.request;
    switch (format_) {
      case Format::kCsv: {
        prefix_ = std::to_string(counter);
        for (double v : {q.zin_ohms, q.zout_ohms, q.loss_db}) {
          prefix_ += ',';
          append_number(prefix_, v);
        }
        prefix_ += ',';
        prefix_ += type_name(q.type);
        prefix_ += ',';
        prefix_ += series_table(q.series).name;
        if (level_column_) {
          prefix_ += ',';
          if (q.level_dbm) append_number(prefix_, *q.level_dbm);
        }
        prefix_ += ',';
        append_csv_rows(rep, layout_, prefix_, out);
        break;
      }
      case Format::kJson:
        out += write_json_line(rep, counter_name_, counter);
        break;
      case Format::kSpice:  // one design a file: refused for a run
      case Format::kSvg:
      case Format::kTouchstone:
      case Format::kText:
        if (written_ > 0) out += "\n";
        out += format("%s %zu\n", title_, counter);
        out += write_text(rep);
        break;
    }
    ++written_;
  }

 private:
  Format format_;
  const char* counter_name_;
  const char* title_;
  bool level_column_;
  bool header_ = true;
  CsvLayout layout_;
  std::string prefix_;
  std::size_t written_ = 0;
};

int batch_run(const ParsedArgs& parsed, BlockWriter& out, std::FILE* err) {
  const Request& defaults = parsed.request;
  const std::string name(defaults.batch_file);
  int fd = STDIN_FILENO;
  if (name != "-") {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::fprintf(err, "padcalc: cannot open %s: %s\n", escaped(name).c_str(),
                   std::strerror(errno));
      return kExitBadCommandLine;
    }
  }
  constexpr std::array<std::string_view, kBatchColumns> kColumnOptions = {
      "--zin", "--zout", "--loss", "--type", "--series", "--level"};
  std::array<std::size_t, kBatchColumns> slot{};
  for (std::size_t c = 0; c < kBatchColumns; ++c) slot[c] = option_index(kColumnOptions[c]);
  // The columns in the order of the options, the order in which their errors are found.
  std::array<std::size_t, kBatchColumns> by_option{};
  for (std::size_t c = 0; c < kBatchColumns; ++c) by_option[c] = c;
  std::sort(by_option.begin(), by_option.end(),
            [&](std::size_t a, std::size_t b) { return slot[a] < slot[b]; });

  std::optional<DesignWriter> writer;
  const auto header = [&](const BatchHeader& h) {
    const bool level = h.field[static_cast<std::size_t>(BatchColumn::kLevel)] >= 0 ||
                       defaults.level_dbm.has_value();
    writer.emplace(defaults, "line", "Line", level);
    return writer->header();
  };
  GivenOptions given = parsed.given;
  Request request;
  Report report;
  const auto design = [&](const BatchValues& values, std::size_t line, std::string& text,
                          std::string& error) {
    // The defaults' request with the row's own values stored over it.
    std::array<std::size_t, kBatchColumns> row_slots{};
    std::size_t row_count = 0;
    for (std::size_t c : by_option) {
      given[slot[c]] = values[c] ? values[c] : parsed.given[slot[c]];
      if (values[c]) row_slots[row_count++] = slot[c];
    }
    request = defaults;
    error = row_request(given, {row_slots.data(), row_count}, request);
    if (!error.empty()) return false;
    error = no_pad_reason(request);
    if (!error.empty()) return false;
    make_report(request, report);
    writer->write(report, line, text);
    return true;
  };
  const int status = run_batch(fd, name == "-" ? "standard input" : name, header, out, err, design);
  if (fd != STDIN_FILENO) ::close(fd);
  return status;
}

// "zin 600, zout 150, loss 20": a sweep point for a message.
std::string point_text(const Request& r) {
  std::string text = "zin " + plain_number(r.zin_ohms) + ", zout " + plain_number(r.zout_ohms) +
                     ", loss " + plain_number(r.loss_db);
  if (r.level_dbm) text += ", level " + plain_number(*r.level_dbm);
  return text;
}

// The request of one point of a sweep, or why it has none (reported on err).
bool point_request(const ParsedArgs& parsed, const Sweep& sweep, std::uint64_t i, Request& r,
                   std::FILE* err, bool report) {
  const SweepPoint point = sweep[i];
  r = parsed.request;
  r.zin_ohms = point[static_cast<std::size_t>(SweepAxis::kZin)];
  r.zout_ohms = point[static_cast<std::size_t>(SweepAxis::kZout)];
  r.loss_db = point[static_cast<std::size_t>(SweepAxis::kLoss)];
  if (sweep.axis(SweepAxis::kLevel).size() > 0)
    r.level_dbm = point[static_cast<std::size_t>(SweepAxis::kLevel)];
  std::string reason = check_point(parsed.given, r);
  if (reason.empty()) reason = no_pad_reason(r);
  if (reason.empty()) return true;
  if (report)
    std::fprintf(err, "padcalc: design %llu (%s): %s\n", static_cast<unsigned long long>(i + 1),
                 point_text(r).c_str(), reason.c_str());
  return false;
}

// A sweep of the loss alone in text: the handbook table, one table per pad.
int handbook_run(const ParsedArgs& parsed, const Sweep& sweep, BlockWriter& out, std::FILE* err) {
  const Request& base = parsed.request;
  bool failed = false;
  bool first_table = true;
  std::array<Pad, 8> pads = {Pad::kT, Pad::kPi, Pad::kL,        Pad::kH,
                             Pad::kO, Pad::kU,  Pad::kBridgedT, Pad::kBridgedH};
  for (Pad pad : pads) {
    if (!wants_pad(base, pad)) continue;
    if (is_bridged(pad) && !bridged_pads_possible(base.zin_ohms, base.zout_ohms)) continue;
    std::string heading = handbook_heading(base, pad);
    if (first_table) heading.erase(0, 1);  // no blank line before the first table
    out.write(heading);
    for (std::uint64_t i = 0; i < sweep.size(); ++i) {
      Request r;
      if (!point_request(parsed, sweep, i, r, err, first_table)) {
        failed = true;
        continue;
      }
      r.pad_mask = 1u << static_cast<unsigned>(pad);
      out.write(handbook_row(make_report(r)));
      if (out.failed()) return kExitOutputFailed;
    }
    first_table = false;
  }
  return failed ? kExitNoPad : kExitOk;
}

int sweep_run(const ParsedArgs& parsed, BlockWriter& out, std::FILE* err) {
  const Sweep sweep(parsed.sweep);
  if (sweep.size() == 0) {
    std::fprintf(err, "padcalc: the sweep would make more than %llu designs\n",
                 static_cast<unsigned long long>(kMaxSweepPoints));
    return kExitBadCommandLine;
  }
  int status = kExitOk;
  if (parsed.request.format == Format::kText && sweep.loss_alone()) {
    status = handbook_run(parsed, sweep, out, err);
  } else {
    DesignWriter writer(parsed.request, "design", "Design",
                        sweep.axis(SweepAxis::kLevel).size() > 0);
    out.write(writer.header());
    Report report;
    for (std::uint64_t i = 0; i < sweep.size() && !out.failed(); ++i) {
      Request r;
      if (!point_request(parsed, sweep, i, r, err, true)) {
        status = kExitNoPad;
        continue;
      }
      make_report(r, report);
      writer.write(report, static_cast<std::size_t>(i + 1), out.buffer());
      out.done();
    }
  }
  if (!out.flush()) {
    std::fprintf(err, "padcalc: cannot write the output: %s\n", out.reason().c_str());
    return kExitOutputFailed;
  }
  return status;
}

}  // namespace

std::string no_pad_reason(const Request& request) {
  const DesignDecision decision = decide(request);
  if (decision.designable) return {};
  return "--loss " + plain_number(request.loss_db) + " is not above the minimum pad loss of " +
         format("%.2f", decision.min_loss_db) + " dB";
}

int run_many(const ParsedArgs& parsed, BlockWriter& out, std::FILE* err) {
  if (parsed.mode == ParsedArgs::Mode::kBatch) {
    const int status = batch_run(parsed, out, err);
    return status;
  }
  return sweep_run(parsed, out, err);
}

}  // namespace padcalc
