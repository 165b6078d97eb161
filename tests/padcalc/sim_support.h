// Shared by the simulator, tolerance and drawing tests: random designs, the pads of a report
// as a pad set, and running an outside tool on files in a scratch folder.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "padcalc/core/netlist.h"
#include "padcalc/core/report.h"
#include "padcalc/input/options.h"
#include "padcalc/output/writers.h"

namespace sim_support {

// A designable request of a random type, series and pick: impedances spread over their whole
// range on a log scale (equal ones, with the bridged pads, when asked), the loss at least
// 0.5 dB above the minimum pad loss.
inline padcalc::Request random_request(std::mt19937& rng, bool equal_impedances = false) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (;;) {
    padcalc::Request q;
    const double a = std::pow(10.0, 4.0 * unit(rng));
    const double b = equal_impedances ? a : std::pow(10.0, 4.0 * unit(rng));
    q.zin_ohms = std::max(a, b);
    q.zout_ohms = std::min(a, b);
    q.type = static_cast<padcalc::PadType>(rng() % 4);
    q.series = static_cast<padcalc::Series>(rng() % 6);
    q.pick = rng() % 2 == 0 ? padcalc::Pick::kBest : padcalc::Pick::kNearest;
    const double lowest = std::max(0.5, padcalc::decide(q).min_loss_db + 0.5);
    if (lowest >= 60.0) continue;
    q.loss_db = lowest + (60.0 - lowest) * unit(rng);
    if (padcalc::decide(q).designable) return q;
  }
}

// The request of a command line of one design, its words between single spaces.
inline padcalc::Request request_of_args(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  const padcalc::ParsedArgs p = padcalc::parse_args({words.begin(), words.end()});
  EXPECT_EQ(p.action, padcalc::ParsedArgs::Action::kRun) << line << ": " << p.error;
  return p.request;
}

// The report's pads as the spice and svg writers take them, with the standard values or the
// exact ones.
inline padcalc::PadSet pad_set(const padcalc::Report& r, bool exact) {
  return padcalc::pad_set_of(r, exact);
}

// A scratch folder, removed with everything in it at the end of the test.
class ScratchDir {
 public:
  ScratchDir() {
    char name[] = "/tmp/padcalc-test-XXXXXX";
    path_ = mkdtemp(name) ? name : "";
  }
  ~ScratchDir() {
    if (!path_.empty()) (void)std::system(("rm -rf '" + path_ + "'").c_str());
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ToolRun {
  int status = -1;  // the exit status, -1 when the tool did not end normally
  std::string out, err;
};

// Runs a shell command with its standard output and error captured in the scratch folder.
inline ToolRun run_tool(const ScratchDir& dir, const std::string& command) {
  const std::string out = dir.file("tool.out"), err = dir.file("tool.err");
  const int raw = std::system((command + " >'" + out + "' 2>'" + err + "'").c_str());
  ToolRun r;
  if (raw != -1 && WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  r.out = read_file(out);
  r.err = read_file(err);
  return r;
}

// The "name = value" lines that ngspice's print writes ("v(t_in) = 5.0e-01"), by vector name.
inline std::map<std::string, double> printed_vectors(const std::string& out) {
  std::map<std::string, double> v;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    char name[128];
    double value = 0.0;
    if (std::sscanf(line.c_str(), "%127s = %lf", name, &value) == 2) v[name] = value;
  }
  return v;
}

}  // namespace sim_support
