// Touchstone files of the pads read back: version 1.1 (equal impedances) by scikit-rf, version
// 2.0 (unequal ones) by a small reader of its own here; each finds the frequencies, the
// references and the S-parameters the tests' own nodal solver gives the pad. And the command
// lines that cannot make one file of one pad, refused.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "nodal.h"
#include "pad_circuits.h"
#include "padcalc/core/netlist.h"
#include "padcalc/core/report.h"
#include "padcalc/text/numbers.h"
#include "shell.h"
#include "sim_support.h"

namespace {

using padcalc::Pad;

// ---- a small reader of Touchstone 2.0 two-port files, and of 1.1 files as far as they go

struct TouchstoneFile {
  std::string version = "1.1";  // without [Version]
  std::string option_line;      // "# Hz S RI R 50", blanks as written
  int ports = 0;
  std::string order;  // of [Two-Port Data Order]
  long declared_frequencies = -1;
  std::vector<double> references;
  bool network_data = false;  // [Network Data] seen
  bool ended = false;         // [End] seen
  std::vector<double> frequencies_hz;
  std::vector<std::array<double, 8>> data;  // S11, S21, S12, S22 as real and imaginary parts
  std::string error;
};

std::vector<double> numbers_of(std::istringstream& words, std::string& error) {
  std::vector<double> out;
  for (std::string word; words >> word;) {
    char* end = nullptr;
    out.push_back(std::strtod(word.c_str(), &end));
    if (*end != '\0') error = "not a number: " + word;
  }
  return out;
}

TouchstoneFile read_touchstone(const std::string& text) {
  TouchstoneFile file;
  std::istringstream lines(text);
  bool in_reference = false;  // [Reference] values may continue on the next line
  for (std::string line; std::getline(lines, line);) {
    line = line.substr(0, line.find('!'));
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    if (line.starts_with('#')) {
      file.option_line = line;
      continue;
    }
    if (line.starts_with('[')) {
      in_reference = false;
      const std::size_t close = line.find(']');
      const std::string keyword = line.substr(0, close + 1);
      std::istringstream rest(line.substr(close + 1));
      if (keyword == "[Version]") {
        rest >> file.version;
      } else if (keyword == "[Number of Ports]") {
        rest >> file.ports;
      } else if (keyword == "[Two-Port Data Order]") {
        rest >> file.order;
      } else if (keyword == "[Number of Frequencies]") {
        rest >> file.declared_frequencies;
      } else if (keyword == "[Reference]") {
        file.references = numbers_of(rest, file.error);
        in_reference = true;
      } else if (keyword == "[Network Data]") {
        file.network_data = true;
      } else if (keyword == "[End]") {
        file.ended = true;
      } else {
        file.error = "unknown keyword " + keyword;
      }
      continue;
    }
    std::istringstream words(line);
    const std::vector<double> values = numbers_of(words, file.error);
    if (in_reference) {
      file.references.insert(file.references.end(), values.begin(), values.end());
      continue;
    }
    if (values.size() != 9) {
      file.error = "a data line of " + std::to_string(values.size()) + " numbers";
      continue;
    }
    file.frequencies_hz.push_back(values[0]);
    std::array<double, 8> row{};
    for (std::size_t k = 0; k < 8; ++k) row[k] = values[k + 1];
    file.data.push_back(row);
  }
  return file;
}

// ---- the pads and what the solver makes of them

// A design, one of its pads and the file's values and frequencies, as padcalc's arguments.
struct FileRequest {
  padcalc::Request request;
  Pad pad;
  bool exact;
  std::string freq;  // empty: the default
};

std::vector<std::string> arguments(const FileRequest& r) {
  const padcalc::Request& q = r.request;
  std::vector<std::string> args = {"--zin",    padcalc::plain_number(q.zin_ohms),
                                   "--zout",   padcalc::plain_number(q.zout_ohms),
                                   "--loss",   padcalc::plain_number(q.loss_db),
                                   "--type",   std::string(padcalc::type_name(q.type)),
                                   "--series", padcalc::series_table(q.series).name,
                                   "--pick",   std::string(padcalc::pick_name(q.pick)),
                                   "--pad",    padcalc::pad_name(r.pad),
                                   "--format", "touchstone"};
  if (r.exact) args.insert(args.end(), {"--values", "exact"});
  if (!r.freq.empty()) args.insert(args.end(), {"--freq", r.freq});
  return args;
}

// The pad of the request as it is built (or from its exact values), in the solver's terms,
// and padcalc's own report of it.
struct Expected {
  nodal::SMatrix s;
  padcalc::PadReport report;
};

Expected expected_of(const FileRequest& r) {
  padcalc::Request q = r.request;
  q.pad_mask = 1u << static_cast<unsigned>(r.pad);
  const padcalc::Report rep = padcalc::make_report(q);
  const padcalc::PadSet set = sim_support::pad_set(rep, r.exact);
  return {nodal::s_matrix(padcalc_test::circuit_of(set.pads.front()), q.zin_ohms, q.zout_ohms),
          rep.pads.front()};
}

// The frequencies --freq stands for.
struct FrequencyCase {
  const char* freq;
  std::vector<double> hz;
};
const FrequencyCase kFrequencies[] = {
    {"", {1000.0}},
    {"2.5e9", {2.5e9}},
    {"0,50,1000,1e6", {0.0, 50.0, 1000.0, 1e6}},
    {"100:1000:100", {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}},
};

// The file's S-parameters at one frequency: the solver's to its precision (as in the other
// nodal checks), imaginary parts 0.
void expect_matrix(const std::array<double, 8>& row, const nodal::SMatrix& s) {
  EXPECT_NEAR(row[0], s.s11, 1e-10);
  EXPECT_NEAR(row[2], s.s21, 1e-9 * std::fabs(s.s21) + 1e-15);
  EXPECT_NEAR(row[4], s.s12, 1e-9 * std::fabs(s.s12) + 1e-15);
  EXPECT_NEAR(row[6], s.s22, 1e-10);
  for (std::size_t k = 1; k < 8; k += 2) EXPECT_EQ(row[k], 0.0);
}

std::string label(const FileRequest& r) {
  std::string text;
  for (const std::string& a : arguments(r)) text += a + " ";
  return text;
}

// A built pad of every kind: the design at random until the pad is built (a not-buildable pad
// has no file, see below).
FileRequest random_file_request(std::mt19937& rng, bool equal_impedances, Pad pad) {
  for (;;) {
    FileRequest r{sim_support::random_request(rng, equal_impedances), pad, rng() % 2 == 0,
                  kFrequencies[rng() % std::size(kFrequencies)].freq};
    padcalc::Request q = r.request;
    q.pad_mask = 1u << static_cast<unsigned>(pad);
    if (padcalc::make_report(q).pads.front().status != padcalc::PadStatus::kNotBuildable) return r;
  }
}

std::vector<double> frequencies_of(const FileRequest& r) {
  for (const FrequencyCase& c : kFrequencies)
    if (r.freq == c.freq) return c.hz;
  return {};
}

padcalc_test::ShellRun run(const FileRequest& r) {
  const std::vector<std::string> args = arguments(r);
  return padcalc_test::run_in_process(std::vector<std::string_view>(args.begin(), args.end()));
}

TEST(Touchstone, Version20FilesBetweenUnequalImpedancesReadBack) {
  std::mt19937 rng(2020);
  for (int i = 0; i < 60; ++i) {
    const FileRequest r =
        random_file_request(rng, false, padcalc::kPads[i % padcalc::kPads.size()]);
    SCOPED_TRACE(label(r));
    const padcalc_test::ShellRun out = run(r);
    ASSERT_EQ(out.status, 0) << out.err;
    const TouchstoneFile file = read_touchstone(out.out);
    EXPECT_EQ(file.error, "");
    EXPECT_EQ(file.version, "2.0");
    EXPECT_EQ(file.option_line, "# Hz S RI");
    EXPECT_EQ(file.ports, 2);
    EXPECT_EQ(file.order, "21_12");
    EXPECT_EQ(file.references, (std::vector<double>{r.request.zin_ohms, r.request.zout_ohms}));
    EXPECT_TRUE(file.network_data);
    EXPECT_TRUE(file.ended);
    EXPECT_EQ(file.frequencies_hz, frequencies_of(r));
    EXPECT_EQ(file.declared_frequencies, static_cast<long>(file.frequencies_hz.size()));
    const Expected e = expected_of(r);
    for (const auto& row : file.data) {
      expect_matrix(row, e.s);
      if (r.exact) continue;
      // The built pad's figures of the report, to the bit.
      EXPECT_EQ(row[0], e.report.rf.s.s11);
      EXPECT_EQ(row[2], e.report.rf.s.s21);
      EXPECT_EQ(row[6], e.report.rf.s.s22);
    }
  }
}

// skrf.Network's reading of each file, one line per item: "file PATH", "z0 ...", "f ...",
// and per frequency "s" with S11, S12, S21, S22 (its matrix row by row) as real, imaginary.
constexpr const char* kReadBack = R"(import sys
import skrf
for path in sys.argv[1:]:
    n = skrf.Network(path)
    print("file", path)
    print("z0", *[repr(float(z.real)) for z in n.z0.flatten()])
    print("f", *[repr(float(x)) for x in n.f])
    for m in n.s:
        print("s", *[repr(float(v.real)) + " " + repr(float(v.imag)) for v in m.flatten()])
)";

struct SkrfNetwork {
  std::vector<double> z0, f;
  std::vector<std::vector<double>> s;
};

std::vector<SkrfNetwork> skrf_networks(const std::string& out) {
  std::vector<SkrfNetwork> networks;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string head;
    words >> head;
    std::string error;
    if (head == "file") {
      networks.emplace_back();
    } else if (networks.empty()) {
      continue;  // what importing skrf may print first
    } else if (head == "z0") {
      networks.back().z0 = numbers_of(words, error);
    } else if (head == "f") {
      networks.back().f = numbers_of(words, error);
    } else if (head == "s") {
      networks.back().s.push_back(numbers_of(words, error));
    }
    EXPECT_EQ(error, "") << line;
  }
  return networks;
}

TEST(Touchstone, Version11FilesBetweenEqualImpedancesReadByScikitRf) {
  const sim_support::ScratchDir dir;
  // Debian's python3 where the python3 on the path has no skrf of its own.
  std::string python;
  for (const char* candidate : {"python3", "/usr/bin/python3"})
    if (python.empty() &&
        sim_support::run_tool(dir, std::string(candidate) + " -c 'import skrf'").status == 0)
      python = candidate;
  if (python.empty())
    GTEST_SKIP() << "python3 with scikit-rf (Debian python3-scikit-rf) is needed to read the "
                    "Touchstone files back";
  std::mt19937 rng(1111);
  std::vector<FileRequest> requests;
  std::string paths;
  for (int i = 0; i < 40; ++i) {
    constexpr Pad kAll[] = {Pad::kT, Pad::kPi, Pad::kL,        Pad::kH,
                            Pad::kO, Pad::kU,  Pad::kBridgedT, Pad::kBridgedH};
    const FileRequest r = random_file_request(rng, true, kAll[i % std::size(kAll)]);
    const std::string path = dir.file("pad" + std::to_string(i) + ".s2p");
    // The real program writes the file.
    std::string command = "'" + std::string(PADCALC_BINARY) + "'";
    for (const std::string& a : arguments(r)) command += " '" + a + "'";
    const sim_support::ToolRun made =
        sim_support::run_tool(dir, "{ " + command + " >'" + path + "'; }");
    ASSERT_EQ(made.status, 0) << label(r) << made.err;
    EXPECT_EQ(sim_support::read_file(path).find('['), std::string::npos) << "a 1.1 file";
    requests.push_back(r);
    paths += " '" + path + "'";
  }
  sim_support::write_file(dir.file("read.py"), kReadBack);
  const sim_support::ToolRun read =
      sim_support::run_tool(dir, python + " '" + dir.file("read.py") + "'" + paths);
  ASSERT_EQ(read.status, 0) << read.err;
  const std::vector<SkrfNetwork> networks = skrf_networks(read.out);
  ASSERT_EQ(networks.size(), requests.size()) << read.out;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const FileRequest& r = requests[i];
    const SkrfNetwork& n = networks[i];
    SCOPED_TRACE(label(r));
    const std::vector<double> hz = frequencies_of(r);
    EXPECT_EQ(n.f, hz);
    // One reference per port and frequency, every one Z(in) = Z(out).
    EXPECT_EQ(n.z0, std::vector<double>(2 * hz.size(), r.request.zin_ohms));
    ASSERT_EQ(n.s.size(), hz.size());
    const Expected e = expected_of(r);
    for (const std::vector<double>& m : n.s) {
      ASSERT_EQ(m.size(), 8u);
      // skrf's matrix row by row: S11, S12, S21, S22.
      expect_matrix({m[0], m[1], m[4], m[5], m[2], m[3], m[6], m[7]}, e.s);
    }
  }
}

// The T pad's file of a 20 dB pad from 600 to 150 ohms, with more arguments.
std::vector<std::string_view> t_file(std::vector<std::string_view> more) {
  std::vector<std::string_view> args = {"--zin",  "600", "--zout",   "150",
                                        "--loss", "20",  "--format", "touchstone"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(Touchstone, RefusedUnlessOneFileOfOneBuiltPad) {
  struct Case {
    std::vector<std::string_view> args;
    int status;
    const char* message;
  };
  const char* kOnePad =
      "--format touchstone writes one pad: name it with --pad (T, PI, L, H, O, U, BT, BH, RSERIES "
      "or RSHUNT)";
  const Case kCases[] = {
      {t_file({}), 2, kOnePad},
      {t_file({"--pad", "T,PI"}), 2, kOnePad},
      {t_file({"--pad", "T", "--batch", "-"}), 2,
       "--format touchstone writes one design, not --batch"},
      {{"--zin", "600:700:100", "--zout", "150", "--loss", "20", "--format", "touchstone", "--pad",
        "T"},
       2,
       "--format touchstone writes one design, not a sweep"},
      {t_file({"--pad", "T", "--level", "4"}), 2,
       "--level goes with --format text, csv or json, not touchstone"},
      {t_file({"--pad", "T", "--combine"}), 2,
       "--combine goes with --format text, csv or json, not touchstone"},
      {{"--zin", "600", "--zout", "150", "--loss", "20", "--pad", "T", "--freq", "1000"},
       2,
       "--freq needs --format touchstone"},
      {t_file({"--pad", "T", "--freq", "1e6,1e3"}), 2,
       "--freq takes frequencies in ascending order"},
      {t_file({"--pad", "T", "--freq", "1e3,1e3"}), 2,
       "--freq takes frequencies in ascending order"},
      {t_file({"--pad", "T", "--freq", "-1"}), 2, "--freq takes frequencies from 0 Hz up, not -1"},
      {t_file({"--pad", "T", "--freq", "1kHz"}), 2, "--freq needs numbers, not \"1kHz\""},
      {{"--zin", "10000", "--zout", "9999.995", "--loss", "20", "--format", "touchstone", "--pad",
        "U"},
       3,
       "the U pad cannot be built: R2 would be 14.14 Mohms, above the largest value built (10 "
       "Mohms)"},
  };
  for (const Case& c : kCases) {
    const padcalc_test::ShellRun r = padcalc_test::run_in_process(c.args);
    EXPECT_EQ(r.status, c.status) << c.message;
    EXPECT_EQ(r.err, std::string("padcalc: ") + c.message + "\n");
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
