// Batch input and output: CSV lines, the header, bad rows reported with their line, and
// failures of the output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "padcalc/input/batch_reader.h"
#include "padcalc/io/block_writer.h"
#include "padcalc/io/line_reader.h"
#include "padcalc/runs.h"
#include "padcalc/text/text.h"

namespace {

using padcalc::BatchColumn;

TEST(BatchCsv, SplitsFieldsWithQuotesAndBlanks) {
  struct Case {
    const char* line;
    std::vector<std::string> fields;
  };
  const Case kCases[] = {
      {"600,150,20", {"600", "150", "20"}},
      {" 600 ,\t150, 20 ", {"600", "150", "20"}},
      {"600,,20", {"600", "", "20"}},
      {"600,150,", {"600", "150", ""}},
      {"\"600\", \"a,b\" ,\"say \"\"hi\"\"\"", {"600", "a,b", "say \"hi\""}},
      {"", {""}},
  };
  std::vector<std::string> fields = {"left", "over", "from", "before"};
  for (const Case& c : kCases) {
    std::string error;
    EXPECT_TRUE(padcalc::split_csv_line(c.line, fields, error)) << c.line;
    EXPECT_EQ(fields, c.fields) << c.line;
  }
  std::string error;
  EXPECT_FALSE(padcalc::split_csv_line("600,\"150", fields, error));
  EXPECT_EQ(error, "a quote is not closed");
  EXPECT_FALSE(padcalc::split_csv_line("\"600\"x,150", fields, error));
  EXPECT_EQ(error, "text after a closing quote");
}

TEST(BatchCsv, HeaderNamesItsColumns) {
  std::string error;
  const auto h = padcalc::parse_batch_header({"Loss", "zin", "SERIES", "zout"}, error);
  ASSERT_TRUE(h.has_value()) << error;
  EXPECT_EQ(h->field[static_cast<int>(BatchColumn::kZin)], 1);
  EXPECT_EQ(h->field[static_cast<int>(BatchColumn::kZout)], 3);
  EXPECT_EQ(h->field[static_cast<int>(BatchColumn::kLoss)], 0);
  EXPECT_EQ(h->field[static_cast<int>(BatchColumn::kSeries)], 2);
  EXPECT_EQ(h->field[static_cast<int>(BatchColumn::kType)], -1);
  EXPECT_EQ(h->fields, 4u);

  // A required column may be missing where the command line gives its value to every row.
  struct Case {
    std::vector<std::string> fields;
    padcalc::BatchDefaults defaults;  // zin, zout, loss, type, series, level
    std::string error;                // empty: accepted
  };
  const Case kCases[] = {
      {{"zin", "zout"}, {}, "the column loss is required, or --loss for every row"},
      {{"zin", "zout"}, {false, false, true}, ""},
      {{"loss"}, {true, true}, ""},
      {{"loss"},
       {true, false, false, true, true, true},
       "the column zout is required, or --zout "
       "for every row"},
      {{"zin", "zout", "loss", "ZIN"}, {}, "the column zin is given twice"},
      {{"zin", "zout", "loss", "lvl\x1b"},
       {},
       "unknown column \"lvl\\x1b\" (the columns are zin, zout, loss, type, series and level)"},
      {{"zin", "zout", "loss", std::string(300, 'x')},
       {},
       "unknown column \"" + std::string(padcalc::kEchoedBytes, 'x') +
           "...\" (the columns are zin, zout, loss, type, series and level)"},
  };
  for (const Case& c : kCases) {
    const auto header = padcalc::parse_batch_header(c.fields, error, c.defaults);
    EXPECT_EQ(header.has_value(), c.error.empty()) << c.error;
    if (!header) {
      EXPECT_EQ(error, c.error);
    } else {
      EXPECT_EQ(header->field[static_cast<int>(BatchColumn::kLoss)],
                c.fields[0] == "loss" ? 0 : -1);
    }
  }
}

// A temporary file holding the text, opened for reading.
struct InputFile {
  explicit InputFile(const std::string& text) {
    char name[] = "/tmp/padcalc_batch_XXXXXX";
    fd = mkstemp(name);
    unlink(name);
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    lseek(fd, 0, SEEK_SET);
  }
  ~InputFile() { close(fd); }
  int fd;
};

struct BatchOutcome {
  int status;
  std::string out, err;
};

// A designer that writes "zin/zout/loss/series" for each row, and refuses a Z(in) of "bad".
BatchOutcome run(const std::string& input, int out_fd = -1,
                 std::uint64_t max_bad_rows = padcalc::RunLimits().max_bad_rows) {
  InputFile in(input);
  char out_name[] = "/tmp/padcalc_batch_out_XXXXXX";
  const int fd = out_fd >= 0 ? out_fd : mkstemp(out_name);
  char* err_text = nullptr;
  std::size_t err_size = 0;
  std::FILE* err = open_memstream(&err_text, &err_size);
  padcalc::BlockWriter writer(fd);
  const auto design = [](const padcalc::BatchValues& v, std::size_t line, std::string& out,
                         std::string& error) {
    if (*v[0] == "bad") {
      error = "--zin needs a number, not \"bad\"";
      return false;
    }
    out += std::to_string(line) + ":" + std::string(*v[0]) + "/" + std::string(*v[1]) + "/" +
           std::string(*v[2]) + "/" + std::string(v[4].value_or("default")) + "\n";
    return true;
  };
  BatchOutcome r;
  r.status = padcalc::design_batch_rows(
      in.fd, "rows.csv", [](const padcalc::BatchHeader&) { return std::string("HEADER\n"); },
      writer, err, design, {}, max_bad_rows);
  std::fclose(err);
  r.err.assign(err_text, err_size);
  std::free(err_text);
  if (out_fd < 0) {
    lseek(fd, 0, SEEK_SET);
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) r.out.append(buf, std::size_t(n));
    close(fd);
    unlink(out_name);
  }
  return r;
}

TEST(BatchRun, BadRowsAreReportedAndTheRunGoesOn) {
  const BatchOutcome r =
      run("\xef\xbb\xbf# designs\r\n"
          "\r\n"
          "zin,zout,loss,series\r\n"
          "600,600,10,E12\r\n"
          "bad,600,10,\r\n"
          "  # a note\n"
          "600,150\n"
          "600,\"150,20\n"
          "300,150,20,\n"
          "600\n"
          "10000,1,40,E96");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "HEADER\n4:600/600/10/E12\n9:300/150/20/default\n11:10000/1/40/E96\n");
  EXPECT_EQ(r.err,
            "padcalc: rows.csv: line 5: --zin needs a number, not \"bad\"\n"
            "padcalc: rows.csv: line 7: has 2 fields where the header has 4\n"
            "padcalc: rows.csv: line 8: a quote is not closed\n"
            "padcalc: rows.csv: line 10: has 1 field where the header has 4\n");
}

TEST(BatchRun, LongLinesAreSkippedWhole) {
  const std::string long_line(padcalc::LineReader::kMaxLineBytes + 10, '6');
  const BatchOutcome r = run("zin,zout,loss\n" + long_line + ",1,1\n600,600,10\n");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "HEADER\n3:600/600/10/default\n");
  EXPECT_EQ(r.err, "padcalc: rows.csv: line 2: longer than 65536 bytes\n");
}

TEST(BatchRun, AllGoodRowsAndBadHeaders) {
  EXPECT_EQ(run("zin,zout,loss\n600,600,10\n").status, 0);
  struct Case {
    const char* input;
    const char* err;
  };
  const Case kCases[] = {
      {"", "padcalc: rows.csv has no header row\n"},
      {"# only a comment\n\n", "padcalc: rows.csv has no header row\n"},
      {"zin,zout\n600,600\n",
       "padcalc: rows.csv: line 1: the column loss is required, or --loss for every row\n"},
      {"\nzin,zout,\"loss\n", "padcalc: rows.csv: line 2: a quote is not closed\n"},
  };
  for (const Case& c : kCases) {
    const BatchOutcome r = run(c.input);
    EXPECT_EQ(r.status, 2) << c.input;
    EXPECT_EQ(r.err, c.err) << c.input;
    EXPECT_EQ(r.out, "") << c.input;
  }
}

// The limit of bad rows says "stopped" only when rows were left unread, and a batch that
// designs nothing at all says why.
TEST(BatchRun, StoppedOnlyWithRowsLeftAndNothingDesignedSaysSo) {
  const std::string two_bad = "zin,zout,loss\nbad,1,1\nbad,1,1\n";
  const std::string bad_rows =
      "padcalc: rows.csv: line 2: --zin needs a number, not \"bad\"\n"
      "padcalc: rows.csv: line 3: --zin needs a number, not \"bad\"\n";
  struct Case {
    std::string input;
    std::uint64_t max_bad_rows;
    int status;
    std::string err;
  };
  const Case kCases[] = {
      {two_bad, 2, 3, bad_rows},
      {two_bad + "\n# the end\n\n", 2, 3, bad_rows},
      {two_bad + "600,600,10\n", 2, 3,
       bad_rows + "padcalc: stopped at line 3 after 2 bad rows (--max-errors 2)\n"},
      {two_bad + "\n# more\nbad,1,1\n", 2, 3,
       bad_rows + "padcalc: stopped at line 3 after 2 bad rows (--max-errors 2)\n"},
      {two_bad, 3, 3, bad_rows},
      {"zin,zout,loss\n", 100, 3, "padcalc: rows.csv has no rows after its header\n"},
      {"# designs\nzin,zout,loss\n\n# none yet\n", 100, 3,
       "padcalc: rows.csv has no rows after its header\n"},
  };
  for (const Case& c : kCases) {
    const BatchOutcome r = run(c.input, -1, c.max_bad_rows);
    EXPECT_EQ(r.status, c.status) << c.input;
    EXPECT_EQ(r.err, c.err) << c.input;
    EXPECT_EQ(r.out, "HEADER\n") << c.input;
  }
}

// A file cut while it is read ends the reading with its new size, whether it was cut below
// what had been read already or beyond it.
TEST(LineReader, FileCutWhileReadGivesItsNewSize) {
  std::string text;
  while (text.size() < 200000) text += "600,600,10\n";
  for (const std::size_t cut : {30003u, 100003u}) {
    const InputFile in(text);
    padcalc::LineReader reader(in.fd);
    std::string_view line;
    ASSERT_EQ(reader.next(line), padcalc::LineReader::Result::kLine);
    ASSERT_EQ(ftruncate(in.fd, static_cast<off_t>(cut)), 0);
    padcalc::LineReader::Result r;
    while ((r = reader.next(line)) == padcalc::LineReader::Result::kLine) {
    }
    EXPECT_EQ(r, padcalc::LineReader::Result::kShrank) << cut;
    EXPECT_EQ(reader.start_bytes(), text.size()) << cut;
    EXPECT_EQ(reader.end_bytes(), cut) << cut;
  }
}

// A full disk stops the run at the first block with status 1 and the reason.
TEST(BatchRun, OutputFailureStopsTheRun) {
  const int full = open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  std::string input = "zin,zout,loss\n";
  for (int i = 0; i < 100000; ++i) input += "600,600,10\n";
  const BatchOutcome r = run(input, full);
  close(full);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "padcalc: cannot write the output: No space left on device\n");
}

}  // namespace
