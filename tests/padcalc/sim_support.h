// Shared by the simulator, tolerance and drawing tests: random designs, the pads of a report
// as a pad set, and running an outside tool on files in a scratch folder.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/pad_design.h"
#include "engine/pads.h"
#include "padcalc/netlist.h"
#include "padcalc/options.h"
#include "padcalc/report.h"

namespace sim_support {

// A valid request of a random type and series: impedances spread over their whole range on a
// log scale, the loss at least 0.5 dB above the minimum pad loss.
inline padcalc::Request random_request(std::mt19937& rng) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (;;) {
    padcalc::Request q;
    const double a = std::pow(10.0, 4.0 * unit(rng)), b = std::pow(10.0, 4.0 * unit(rng));
    q.z_in = std::max(a, b);
    q.z_out = std::min(a, b);
    q.db = unit(rng) < 0.5 ? 10.0 : 20.0;
    q.series = static_cast<padcalc::Series>(rng() % 6);
    veldran::PadDesign d;
    d.z1 = q.z_in;
    d.z2 = q.z_out;
    d.db = q.db;
    veldran::min_pad_loss(d);
    const double lowest = std::max(padcalc::kMinLoss, d.lmin + 0.5);
    if (lowest >= padcalc::kMaxLoss) continue;
    q.loss = lowest + (padcalc::kMaxLoss - lowest) * unit(rng);
    return q;
  }
}

// The report's pads with their standard values (or the exact ones) as the file writers take
// them.
inline padcalc::PadSet pad_set(const padcalc::Report& r, bool exact) {
  padcalc::PadSet set;
  set.description = {"Z(in) " + padcalc::plain_number(r.request.z_in) + " ohms, Z(out) " +
                     padcalc::plain_number(r.request.z_out) + " ohms, loss " +
                     padcalc::plain_number(r.request.loss) + " dB"};
  set.z_in_ohms = r.request.z_in;
  set.z_out_ohms = r.request.z_out;
  set.exact_values = exact;
  for (const padcalc::PadReport& p : r.pads)
    set.pads.push_back({p.pad, exact ? p.exact : p.standard, p.no_pad});
  return set;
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

}  // namespace sim_support
