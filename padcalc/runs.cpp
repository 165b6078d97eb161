#include "padcalc/runs.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "padcalc/core/bridged.h"
#include "padcalc/core/report.h"
#include "padcalc/core/series.h"
#include "padcalc/core/stepped.h"
#include "padcalc/core/stepped_stock.h"
#include "padcalc/core/stock.h"
#include "padcalc/exit_status.h"
#include "padcalc/formats.h"
#include "padcalc/input/batch_reader.h"
#include "padcalc/input/options.h"
#include "padcalc/input/stepped_options.h"
#include "padcalc/input/sweep.h"
#include "padcalc/output/csv_echo.h"
#include "padcalc/output/stepped_writers.h"
#include "padcalc/output/wording.h"
#include "padcalc/output/writers.h"
#include "padcalc/text/numbers.h"
#include "padcalc/text/text.h"

namespace padcalc {

namespace {

// How each design of a run is written: csv rows after the design's input columns, a JSON
// line, or a text report.
class DesignWriter {
 public:
  // counter_name: "line" for a batch, "design" for a sweep; title the same for the text.
  DesignWriter(const Invocation& defaults, const char* counter_name, const char* title,
               bool level_column)
      : rows_(writers_of(defaults.output.format).run_rows),
        counter_name_(counter_name),
        title_(title),
        level_column_(level_column) {
    layout_.level = level_column;
    const Request& r = defaults.request;
    layout_.combine = r.combine;
    layout_.spread = r.tolerance_pct.has_value();
    layout_.rf = r.parasitics.has_value();
    layout_.bridged = wants_pad(r, Pad::kBridgedT) || wants_pad(r, Pad::kBridgedH);
    header_ = defaults.output.csv_header;
  }

  // The output's header: the csv header row, or nothing.
  std::string header() const {
    if (rows_ != RunRows::kCsv || !header_) return {};
    return csv_echo_header(counter_name_, level_column_) + csv_header(layout_) + "\n";
  }

  void write(const Report& rep, std::size_t counter, std::string& out) {
    switch (rows_) {
      case RunRows::kCsv:
        csv_echo_cells(rep.request, counter, level_column_, prefix_);
        append_csv_rows(rep, layout_, prefix_, out);
        break;
      case RunRows::kJson:
        append_json_line(rep, counter_name_, counter, out);
        break;
      case RunRows::kText:
        if (written_ > 0) out += "\n";
        out += format("%s %zu\n", title_, counter);
        out += write_text(rep);
        break;
    }
    ++written_;
  }

 private:
  RunRows rows_;
  const char* counter_name_;
  const char* title_;
  bool level_column_;
  bool header_ = true;
  CsvLayout layout_;
  std::string prefix_;
  std::size_t written_ = 0;
};

// The minimum pad loss beside the loss asked for, with two decimals or as many more as it
// takes to read on the same side of the loss as the minimum itself lies ("46.0204" beside
// 46.02, where "46.02" would read as the loss).
std::string min_loss_text(double min_loss_db, double loss_db) {
  const auto side = [&](double v) { return (v > loss_db) - (v < loss_db); };
  for (int decimals = 2; decimals <= 17; ++decimals) {
    std::string text = fixed_text(min_loss_db, decimals);
    if (side(std::strtod(text.c_str(), nullptr)) == side(min_loss_db)) return text;
  }
  return plain_number(min_loss_db);
}

// The one note of a run some of whose designs lost the bridged pads of --pad (noun: "row").
void note_without_bridged(std::uint64_t count, std::string_view noun, std::FILE* err) {
  if (count > 0)
    std::fprintf(err, "padcalc: no bridged pads for %s between unequal impedances\n",
                 counted(count, noun).c_str());
}

// The reasons on one line.
std::string joined(const std::vector<std::string>& reasons) {
  std::string text;
  for (const std::string& reason : reasons) text += (text.empty() ? "" : "; ") + reason;
  return text;
}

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
  // Each column is set by the option of its name.
  std::array<std::size_t, kBatchColumns> slot{};
  for (std::size_t c = 0; c < kBatchColumns; ++c)
    slot[c] = option_index("--" + std::string(kBatchColumnTable[c].name));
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
  std::uint64_t without_bridged = 0;  // rows between unequal impedances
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
    if (const std::vector<std::string> reasons = none_built_reasons(report); !reasons.empty()) {
      error = joined(reasons);
      return false;
    }
    if (row.request.pad_mask != parsed.request.pad_mask) ++without_bridged;
    writer->write(report, line, text);
    return true;
  };
  BatchDefaults defaults{};
  for (std::size_t c = 0; c < kBatchColumns; ++c) defaults[c] = parsed.given[slot[c]].has_value();
  const int status = design_batch_rows(fd, name == "-" ? "standard input" : name, header, out, err,
                                       design, defaults, parsed.limits.max_bad_rows);
  if (fd != STDIN_FILENO) ::close(fd);
  note_without_bridged(without_bridged, "row", err);
  return status;
}

// "zin 600, zout 150, loss 20": a sweep point for a message.
std::string point_text(const Request& r) {
  std::string text = "zin " + plain_number(r.zin_ohms) + ", zout " + plain_number(r.zout_ohms) +
                     ", loss " + plain_number(r.loss_db);
  if (r.level_dbm) text += ", level " + plain_number(*r.level_dbm);
  return text;
}

// Why the sweep's design i (of the request r) failed, on err.
void report_design_failure(std::uint64_t i, const Request& r, const std::string& reason,
                           std::FILE* err) {
  std::fprintf(err, "padcalc: design %llu (%s): %s\n", static_cast<unsigned long long>(i + 1),
               point_text(r).c_str(), reason.c_str());
}

// What becomes of a point of a sweep.
enum class PointOutcome { kDesign, kLeftOut, kFailed };

// What a sweep's points came to beyond their designs, for its notes at the end.
struct SweepTally {
  std::uint64_t left_out = 0;         // Z(in) below Z(out)
  std::uint64_t without_bridged = 0;  // designs built between unequal impedances
};

// A point designed, some of its pads built: counted where it lost the bridged pads of --pad.
void tally_built(const ParsedArgs& parsed, const Request& r, SweepTally& tally) {
  if (r.pad_mask != parsed.request.pad_mask) ++tally.without_bridged;
}

// The request of one point of a sweep: one to design, one left out (Z(in) below Z(out)), or
// one that fails, with its reason reported on err when report is set.
PointOutcome point_request(const ParsedArgs& parsed, const Sweep& sweep, std::uint64_t i,
                           Request& r, std::FILE* err, bool report, SweepTally& tally) {
  const SweepPoint point = sweep[i];
  r = parsed.request;
  r.zin_ohms = point[static_cast<std::size_t>(SweepAxis::kZin)];
  r.zout_ohms = point[static_cast<std::size_t>(SweepAxis::kZout)];
  r.loss_db = point[static_cast<std::size_t>(SweepAxis::kLoss)];
  if (sweep.axis(SweepAxis::kLevel).size() > 0)
    r.level_dbm = point[static_cast<std::size_t>(SweepAxis::kLevel)];
  if (r.zin_ohms < r.zout_ohms) {
    if (report) ++tally.left_out;
    return PointOutcome::kLeftOut;
  }
  std::string reason = check_point(parsed.given, r);
  if (reason.empty()) reason = no_pad_reason(r);
  if (reason.empty()) return PointOutcome::kDesign;
  if (report) report_design_failure(i, r, reason, err);
  return PointOutcome::kFailed;
}

// A sweep of the loss alone in text: the handbook table, one table per pad.
int run_handbook(const ParsedArgs& parsed, const Sweep& sweep, BlockWriter& out, std::FILE* err,
                 SweepTally& tally) {
  const Request& base = parsed.request;
  bool failed = false;
  bool first_table = true;
  // The points some pad of which is built, and those among them that lost the bridged pads.
  std::vector<bool> built(static_cast<std::size_t>(sweep.size()), false);
  std::vector<bool> without_bridged(built.size(), false);
  for (Pad pad : kAllPads) {
    if (!wants_pad(base, pad)) continue;
    if (is_bridged(pad) && !bridged_pads_possible(base.zin_ohms, base.zout_ohms)) continue;
    std::string heading = handbook_heading(base, pad);
    if (first_table) heading.erase(0, 1);  // no blank line before the first table
    out.write(heading);
    for (std::uint64_t i = 0; i < sweep.size(); ++i) {
      Request r;
      if (point_request(parsed, sweep, i, r, err, first_table, tally) != PointOutcome::kDesign) {
        failed = true;
        continue;
      }
      without_bridged[i] = r.pad_mask != base.pad_mask;
      r.pad_mask = 1u << static_cast<unsigned>(pad);
      const Report report = make_report(r);
      out.write(handbook_row(report));
      if (const std::vector<std::string> reasons = none_built_reasons(report); !reasons.empty()) {
        report_design_failure(i, r, reasons.front(), err);
        failed = true;
      } else {
        built[i] = true;
      }
      if (out.failed()) return kExitOutputFailed;
    }
    first_table = false;
  }
  for (std::size_t i = 0; i < built.size(); ++i)
    if (built[i] && without_bridged[i]) ++tally.without_bridged;
  if (first_table) {
    // No pad asked for exists between these impedances: each point says why, as in csv.
    for (std::uint64_t i = 0; i < sweep.size(); ++i) {
      Request r;
      point_request(parsed, sweep, i, r, err, true, tally);
    }
    return kExitNoPad;
  }
  return failed ? kExitNoPad : kExitOk;
}

// The work of one design of the request, in designs of all eight pads without --tolerance and
// --combine (about 5.4 us each here): the pairs of values cost 3.4 of them, and each pad's
// spread (its corners, and a bridged pad's search for the power loss's bounds) adds its own
// share: T 8 us, H 27 us, BT up to 110 us, BH up to 4 ms (a tolerance of 50 % at a low loss;
// 0.08 to 0.2 ms a design at 1 %), measured on sweeps of each pad alone and rounded up. The
// bridged pads weigh in also where a point's impedances leave them out. With parasitics every
// pad is worked out again at each frequency, each frequency about two designs' work (a sweep
// of all eight pads at ten frequencies, measured here), and with --combine the pads of pairs,
// of twice the parts, four more (a sweep of the six pads at ten frequencies). With --combine
// and a level the power in each part of each pair, its nodes solved in quadruple precision,
// adds 8 (45 us a design of all eight pads, the bridged-H's 13 nodes the most of it).
std::uint64_t design_weight(const Request& r) {
  constexpr std::array<std::uint64_t, kAllPads.size()> kSpreadWeight = {2, 2, 2, 6, 2, 1, 50, 1000};
  std::uint64_t weight = r.combine ? 4 : 1;
  if (r.tolerance_pct)
    for (Pad pad : kAllPads)
      if (wants_pad(r, pad)) weight += kSpreadWeight[static_cast<std::size_t>(pad)];
  if (r.parasitics && r.frequencies_hz) weight += (r.combine ? 6 : 2) * r.frequencies_hz->size();
  if (r.combine && r.level_dbm) weight += 8;
  return weight;
}

// "--tolerance and --parasitics": the options that make a design weigh more than one (--level
// with --combine).
std::string weighing_options(const Request& r) {
  std::vector<std::string> names;
  if (r.tolerance_pct) names.push_back("--tolerance");
  if (r.combine) names.push_back("--combine");
  if (r.combine && r.level_dbm) names.push_back("--level");  // the pairs' powers
  if (r.parasitics && r.frequencies_hz)
    names.push_back("--parasitics at " + std::to_string(r.frequencies_hz->size()) +
                    (r.frequencies_hz->size() == 1 ? " frequency" : " frequencies"));
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return text;
}

// The sweep's size, each design weighed by its work, against its limits; empty when it may run.
std::string sweep_too_large(const Sweep& sweep, const Request& request, const RunLimits& limits) {
  if (sweep.size() == 0)
    return "the sweep would make more than " + std::to_string(kMaxSweepPoints) + " designs";
  const std::uint64_t weight = design_weight(request);
  std::uint64_t work = 0;
  const bool beyond = __builtin_mul_overflow(sweep.size(), weight, &work);
  if (!beyond && work <= limits.max_designs) return {};
  std::string text = "the sweep would make " + std::to_string(sweep.size()) + " designs, ";
  if (weight > 1) {
    text += "each as much work as " + std::to_string(weight) + " designs without " +
            weighing_options(request) + ": " +
            (beyond ? std::string("beyond counting") : std::to_string(work)) + " in all, ";
  }
  return text + "more than --max-designs " + std::to_string(limits.max_designs);
}

int run_sweep(const ParsedArgs& parsed, BlockWriter& out, std::FILE* err) {
  const Sweep sweep(parsed.sweep);
  if (const std::string reason = sweep_too_large(sweep, parsed.request, parsed.limits);
      !reason.empty()) {
    std::fprintf(err, "padcalc: %s\n", reason.c_str());
    return kExitBadCommandLine;
  }
  if (sweep.axis(SweepAxis::kZin).max() < sweep.axis(SweepAxis::kZout).min()) {
    std::fprintf(err, "padcalc: %s\n", kZinBelowZout.data());
    return kExitBadCommandLine;
  }
  int status = kExitOk;
  SweepTally tally;
  if (parsed.output.format == Format::kText && sweep.loss_alone()) {
    status = run_handbook(parsed, sweep, out, err, tally);
  } else {
    DesignWriter writer(parsed, "design", "Design", sweep.axis(SweepAxis::kLevel).size() > 0);
    out.write(writer.header());
    Report report;
    for (std::uint64_t i = 0; i < sweep.size() && !out.failed(); ++i) {
      Request r;
      const PointOutcome outcome = point_request(parsed, sweep, i, r, err, true, tally);
      if (outcome != PointOutcome::kDesign) {
        if (outcome == PointOutcome::kFailed) status = kExitNoPad;
        continue;
      }
      make_report(r, report);
      if (const std::vector<std::string> reasons = none_built_reasons(report); !reasons.empty()) {
        report_design_failure(i, r, joined(reasons), err);
        status = kExitNoPad;
        continue;
      }
      tally_built(parsed, r, tally);
      writer.write(report, static_cast<std::size_t>(i + 1), out.buffer());
      out.done();
    }
  }
  if (!out.flush()) {
    std::fprintf(err, "padcalc: cannot write the output: %s\n", out.reason().c_str());
    return kExitOutputFailed;
  }
  if (tally.left_out > 0)
    std::fprintf(err, "padcalc: %s with Z(in) below Z(out) left out\n",
                 counted(tally.left_out, "combination").c_str());
  note_without_bridged(tally.without_bridged, "design", err);
  return status;
}

}  // namespace

std::vector<std::string> none_built_reasons(const Report& report) {
  std::vector<std::string> reasons;
  for (const PadReport& p : report.pads) {
    if (p.status != PadStatus::kNotBuildable) return {};
    reasons.push_back(std::string("the ") + pad_name(p.pad) + " pad cannot be built" +
                      (p.notes.empty() ? "" : ": " + note_text(report.request, p.notes.front())));
  }
  return reasons;
}

std::string no_pad_reason(const Request& request) {
  const DesignDecision decision = decide(request);
  if (decision.designable) return {};
  return "--loss " + plain_number(request.loss_db) + " is not above the minimum pad loss of " +
         min_loss_text(decision.min_loss_db, request.loss_db) + " dB";
}

int run_many(const ParsedArgs& parsed, BlockWriter& out, std::FILE* err) {
  if (parsed.mode == ParsedArgs::Mode::kBatch) {
    return run_batch(parsed, out, err);
  }
  return run_sweep(parsed, out, err);
}

int run_stepped(const SteppedArgs& args, BlockWriter& out, std::FILE* err) {
  const SteppedDesign d = design_stepped(args.request);
  if (d.refusal != SteppedRefusal::kNone) {
    std::fprintf(err, "padcalc: %s\n", stepped_refusal_text(d).c_str());
    return kExitBadCommandLine;
  }
  if (const SteppedRequest& r = d.request; r.stock)
    if (const std::optional<Shortage> shortage = stepped_shortage(d, *r.stock, r.channels);
        shortage) {
      std::fprintf(err,
                   "padcalc: the stock %s holds too few parts for this attenuator: it needs %zu "
                   "of %s, the stock holds %zu\n",
                   escaped(r.stock->file).c_str(), shortage->needed,
                   ohms_text(shortage->ohms).c_str(), shortage->on_hand);
      return kExitBadCommandLine;
    }
  out.write(writers_of(args.output.format).stepped(d, args));
  return kExitOk;
}

}  // namespace padcalc
