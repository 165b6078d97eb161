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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "padcalc/core/bridged.h"
#include "padcalc/core/report.h"
#include "padcalc/core/series.h"
#include "padcalc/exit_status.h"
#include "padcalc/input/batch_reader.h"
#include "padcalc/input/options.h"
#include "padcalc/input/sweep.h"
#include "padcalc/output/numbers.h"
#include "padcalc/output/text.h"
#include "padcalc/output/writers.h"

namespace padcalc {

namespace {

// How each design of a run is written: csv rows after the design's input columns, a JSON
// line, or a text report.
class DesignWriter {
 public:
  // counter_name: "line" for a batch, "design" for a sweep; title the same for the text.
  DesignWriter(const Invocation& defaults, const char* counter_name, const char* title,
               bool level_column)
      : format_(defaults.output.format),
        counter_name_(counter_name),
        title_(title),
        level_column_(level_column) {
    layout_.level = level_column;
    const Request& r = defaults.request;
    layout_.combine = r.combine;
    layout_.spread = r.tolerance_pct.has_value();
    layout_.bridged = wants_pad(r, Pad::kBridgedT) || wants_pad(r, Pad::kBridgedH);
    header_ = defaults.output.csv_header;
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

int run_batch(const ParsedArgs& parsed, BlockWriter& out, std::FILE* err) {
  const std::string name(parsed.batch_file);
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
                       parsed.request.level_dbm.has_value();
    writer.emplace(parsed, "line", "Line", level);
    return writer->header();
  };
  GivenOptions given = parsed.given;
  Invocation row;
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
    row = parsed;
    error = row_request(given, {row_slots.data(), row_count}, row);
    if (!error.empty()) return false;
    error = no_pad_reason(row.request);
    if (!error.empty()) return false;
    make_report(row.request, report);
    writer->write(report, line, text);
    return true;
  };
  const int status =
      design_batch_rows(fd, name == "-" ? "standard input" : name, header, out, err, design);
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
int run_handbook(const ParsedArgs& parsed, const Sweep& sweep, BlockWriter& out, std::FILE* err) {
  const Request& base = parsed.request;
  bool failed = false;
  bool first_table = true;
  for (Pad pad : kAllPads) {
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

int run_sweep(const ParsedArgs& parsed, BlockWriter& out, std::FILE* err) {
  const Sweep sweep(parsed.sweep);
  if (sweep.size() == 0) {
    std::fprintf(err, "padcalc: the sweep would make more than %llu designs\n",
                 static_cast<unsigned long long>(kMaxSweepPoints));
    return kExitBadCommandLine;
  }
  int status = kExitOk;
  if (parsed.output.format == Format::kText && sweep.loss_alone()) {
    status = run_handbook(parsed, sweep, out, err);
  } else {
    DesignWriter writer(parsed, "design", "Design", sweep.axis(SweepAxis::kLevel).size() > 0);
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

int design_batch_rows(int in_fd, std::string_view in_name, const BatchHeaderWriter& output_header,
                      BlockWriter& out, std::FILE* err, const BatchDesigner& design) {
  LineReader reader(in_fd);
  std::optional<BatchHeader> header;
  std::vector<std::string> fields;
  std::string error;
  std::size_t failed_rows = 0;
  const std::string name = printable(in_name);
  const auto bad_row = [&](std::size_t line, const std::string& reason) {
    std::fprintf(err, "padcalc: line %zu: %s\n", line, reason.c_str());
    ++failed_rows;
  };
  for (;;) {
    std::string_view line;
    const LineReader::Result r = reader.next(line);
    if (r == LineReader::Result::kEnd) break;
    if (r == LineReader::Result::kError) {
      out.flush();
      std::fprintf(err, "padcalc: cannot read %s: %s\n", name.c_str(),
                   std::strerror(reader.error()));
      return kExitOutputFailed;
    }
    const std::size_t number = reader.line_number();
    if (r == LineReader::Result::kTooLong) {
      if (!header) {
        std::fprintf(err, "padcalc: %s: line %zu: the header is longer than %zu bytes\n",
                     name.c_str(), number, LineReader::kMaxLineBytes);
        return kExitBadCommandLine;
      }
      bad_row(number, "longer than " + std::to_string(LineReader::kMaxLineBytes) + " bytes");
      continue;
    }
    if (number == 1 && line.starts_with("\xef\xbb\xbf")) line.remove_prefix(3);  // a UTF-8 BOM
    if (carries_no_row(line)) continue;
    if (!split_csv_line(line, fields, error)) {
      if (!header) {
        std::fprintf(err, "padcalc: %s: line %zu: %s\n", name.c_str(), number, error.c_str());
        return kExitBadCommandLine;
      }
      bad_row(number, error);
      continue;
    }
    if (!header) {
      header = parse_batch_header(fields, error);
      if (!header) {
        std::fprintf(err, "padcalc: %s: line %zu: %s\n", name.c_str(), number, error.c_str());
        return kExitBadCommandLine;
      }
      out.write(output_header(*header));
      continue;
    }
    if (fields.size() != header->fields) {
      bad_row(number, "has " + std::to_string(fields.size()) + " fields where the header has " +
                          std::to_string(header->fields));
      continue;
    }
    BatchValues values;
    for (std::size_t c = 0; c < kBatchColumns; ++c) {
      const int f = header->field[c];
      if (f >= 0 && !fields[static_cast<std::size_t>(f)].empty())
        values[c] = fields[static_cast<std::size_t>(f)];
    }
    const std::size_t mark = out.buffer().size();
    if (!design(values, number, out.buffer(), error)) {
      out.buffer().resize(mark);
      bad_row(number, printable(error));
      continue;
    }
    out.done();
    if (out.failed()) break;
  }
  if (!header && !out.failed()) {
    std::fprintf(err, "padcalc: %s has no header row\n", name.c_str());
    return kExitBadCommandLine;
  }
  if (!out.flush()) {
    std::fprintf(err, "padcalc: cannot write the output: %s\n", out.reason().c_str());
    return kExitOutputFailed;
  }
  return failed_rows > 0 ? kExitNoPad : kExitOk;
}

std::string no_pad_reason(const Request& request) {
  const DesignDecision decision = decide(request);
  if (decision.designable) return {};
  return "--loss " + plain_number(request.loss_db) + " is not above the minimum pad loss of " +
         format("%.2f", decision.min_loss_db) + " dB";
}

int run_many(const ParsedArgs& parsed, BlockWriter& out, std::FILE* err) {
  if (parsed.mode == ParsedArgs::Mode::kBatch) {
    return run_batch(parsed, out, err);
  }
  return run_sweep(parsed, out, err);
}

}  // namespace padcalc
