// The tolerance spread: the corners of the box of values bound every figure of the pad for any
// values inside it, and the extremes sit where circuit analysis puts them.
#include "padcalc/core/tolerance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pad_circuits.h"
#include "padcalc/core/bridged.h"
#include "padcalc/core/circuit.h"
#include "padcalc/core/netlist.h"
#include "padcalc/core/report.h"
#include "sim_support.h"

namespace {

using padcalc::Figures;
using padcalc::Netlist;
using padcalc::PadSpread;
using padcalc::Range;

struct Figure {
  const char* name;
  double Figures::*value;
  Range PadSpread::*range;
};

constexpr Figure kFigures[] = {
    {"power loss", &Figures::power_loss_db, &PadSpread::power_loss_db},
    {"voltage loss", &Figures::voltage_loss_db, &PadSpread::voltage_loss_db},
    {"current loss", &Figures::current_loss_db, &PadSpread::current_loss_db},
    {"Z(in)", &Figures::presented_zin_ohms, &PadSpread::presented_zin_ohms},
    {"Z(out)", &Figures::presented_zout_ohms, &PadSpread::presented_zout_ohms},
};

// Room for the rounding of one solution against another.
double slack(double v) {
  return std::isfinite(v) ? 1e-12 * std::max(1.0, std::fabs(v)) : 0.0;
}

void expect_within(const Figures& f, const PadSpread& s, const std::string& where) {
  for (const Figure& fig : kFigures) {
    const double v = f.*fig.value;
    const Range r = s.*fig.range;
    EXPECT_GE(v, r.min - slack(r.min)) << fig.name << " " << where;
    EXPECT_LE(v, r.max + slack(r.max)) << fig.name << " " << where;
  }
}

// Random designs of every type, series and pad; random values anywhere inside the box (and
// on its faces) never leave the range the corners give.
TEST(ToleranceSpread, InteriorPointsStayWithinTheCornerRange) {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  constexpr double kTolerances[] = {0.1, 1.0, 5.0, 20.0, 50.0};
  for (int design = 0; design < 60; ++design) {
    const padcalc::Request q = sim_support::random_request(rng, design % 4 == 0);
    const double pct = kTolerances[static_cast<std::size_t>(design) % std::size(kTolerances)];
    const padcalc::PadSet set = sim_support::pad_set(padcalc::make_report(q), design % 3 == 0);
    for (const padcalc::PadValues& v : set.pads) {
      const Netlist pad = padcalc::pad_netlist(v);
      const PadSpread s = padcalc::tolerance_spread(pad, q.zin_ohms, q.zout_ohms, pct);
      const std::string where = std::string(padcalc::pad_name(v.pad)) + " pad, design " +
                                std::to_string(design) + ", " + std::to_string(pct) + " %";
      expect_within(padcalc::netlist_figures(pad, q.zin_ohms, q.zout_ohms), s, "nominal, " + where);
      for (int point = 0; point < 40; ++point) {
        Netlist inside = pad;
        for (padcalc::Part& part : inside.parts) {
          // Now and then a value exactly on a face of the box.
          const double u = point % 5 == 0 ? std::round(unit(rng)) : unit(rng);
          part.ohms *= 1.0 + pct / 100.0 * (2.0 * u - 1.0);
        }
        expect_within(padcalc::netlist_figures(inside, q.zin_ohms, q.zout_ohms), s, where);
      }
    }
  }
}

// In a bridged pad the power loss is the mean of a voltage loss and a current loss that the
// input arm moves apart: along every resistor, from every corner, no value of the range gives
// a figure outside the corners' range (the bridged pads between equal impedances, with their
// standard and their exact values).
TEST(ToleranceSpread, BridgedPadsAlongEveryResistorFromEveryCorner) {
  std::mt19937 rng(4242);
  for (int design = 0; design < 6; ++design) {
    padcalc::Request q = sim_support::random_request(rng, true);
    q.pad_mask = 1u << static_cast<unsigned>(padcalc::Pad::kBridgedT) |
                 1u << static_cast<unsigned>(padcalc::Pad::kBridgedH);
    const double pct = design % 2 == 0 ? 5.0 : 20.0;
    const padcalc::PadSet set = sim_support::pad_set(padcalc::make_report(q), design % 3 == 0);
    for (const padcalc::WrittenPad& v : set.pads) {
      if (!v.built) continue;
      const Netlist pad = padcalc::pad_netlist(v);
      const PadSpread s = padcalc::tolerance_spread(pad, q.zin_ohms, q.zout_ohms, pct);
      const std::size_t n = pad.parts.size();
      for (unsigned mask = 0; mask < 1u << n; ++mask) {
        Netlist corner = pad;
        for (std::size_t k = 0; k < n; ++k)
          corner.parts[k].ohms *= 1.0 + ((mask >> k & 1u) != 0 ? pct : -pct) / 100.0;
        for (std::size_t k = 0; k < n; ++k) {
          Netlist along = corner;
          for (int step = 1; step < 8; ++step) {
            along.parts[k].ohms = pad.parts[k].ohms * (1.0 + pct / 100.0 * (step / 4.0 - 1.0));
            expect_within(padcalc::netlist_figures(along, q.zin_ohms, q.zout_ohms), s,
                          std::string(padcalc::pad_name(v.pad)) + " pad, design " +
                              std::to_string(design) + ", " + pad.parts[k].name);
          }
        }
      }
    }
  }
}

// A bridged pad's input arm moves its voltage and current losses apart, so no one corner
// holds all the extremes: the report's netlist of the bridged pad, solved at every corner by
// the plain steps of the nodal solution (the spread takes its fast path), gives the spread's
// ranges (the power loss, which may peak inside, at least those).
void expect_bridged_corners(const padcalc::PadReport& p, const padcalc::Request& q,
                            const PadSpread& s) {
  const std::size_t n = p.netlist.parts.size();
  PadSpread corners;
  for (unsigned mask = 0; mask < 1u << n; ++mask) {
    padcalc::Netlist net = p.netlist;
    for (std::size_t k = 0; k < n; ++k)
      net.parts[k].ohms *=
          (mask >> k & 1u) != 0 ? 1.0 + *q.tolerance_pct / 100.0 : 1.0 - *q.tolerance_pct / 100.0;
    const padcalc::Solution b = padcalc::solve_nodes_plain(net, q.zin_ohms, q.zout_ohms);
    const double figures[] = {10.0 * std::log10(b.power_ratio), 20.0 * std::log10(b.voltage_ratio),
                              20.0 * std::log10(b.current_ratio), b.presented_zin_ohms,
                              b.presented_zout_ohms};
    for (std::size_t f = 0; f < std::size(kFigures); ++f) {
      Range& r = corners.*kFigures[f].range;
      r.min = mask == 0 ? figures[f] : std::min(r.min, figures[f]);
      r.max = mask == 0 ? figures[f] : std::max(r.max, figures[f]);
    }
  }
  for (const Figure& fig : kFigures) {
    if (fig.range == &PadSpread::power_loss_db) {
      // The power loss may peak inside the box: its range holds the corners' at least.
      EXPECT_LE(s.power_loss_db.min, corners.power_loss_db.min + slack(1e3));
      EXPECT_GE(s.power_loss_db.max, corners.power_loss_db.max - slack(1e3));
      continue;
    }
    EXPECT_NEAR((s.*fig.range).min, (corners.*fig.range).min, slack(1e3)) << fig.name;
    EXPECT_NEAR((s.*fig.range).max, (corners.*fig.range).max, slack(1e3)) << fig.name;
  }
}

// padcalc's own analyses, written apart from the nodal solution here, at the corners where the
// extremes must lie. In the ladders every loss is largest with the series arms high and the
// shunt arms low, and the impedances are largest with every resistor high. The report's
// spread is that, for every built pad.
TEST(ToleranceSpread, ExtremesAtTheCornersCircuitAnalysisGives) {
  std::mt19937 rng(77);
  constexpr double kLow = 0.95, kHigh = 1.05;
  for (int design = 0; design < 40; ++design) {
    padcalc::Request q = sim_support::random_request(rng, design % 4 == 0);
    q.tolerance_pct = 5.0;
    const padcalc::Report rep = padcalc::make_report(q);
    const padcalc::PadSet set = sim_support::pad_set(rep, false);
    for (std::size_t k = 0; k < rep.pads.size(); ++k) {
      const padcalc::PadReport& p = rep.pads[k];
      SCOPED_TRACE(std::string(padcalc::pad_name(p.pad)) + " pad, design " +
                   std::to_string(design));
      ASSERT_EQ(p.spread.has_value(), p.status != padcalc::PadStatus::kNotBuildable);
      if (!p.spread || p.status == padcalc::PadStatus::kShorted) continue;
      const PadSpread& s = *p.spread;
      if (padcalc::is_bridged(p.pad)) {
        expect_bridged_corners(p, q, s);
        continue;
      }
      // The ladder with each resistor scaled by one factor for series arms, one for shunts.
      const auto scaled = [&](double series, double shunt) {
        padcalc::Netlist ladder = p.netlist;
        for (padcalc::Part& r : ladder.parts) r.ohms *= r.shunt ? shunt : series;
        return padcalc::solve(ladder, q.zin_ohms, q.zout_ohms);
      };
      const padcalc::Solution most = scaled(kHigh, kLow), least = scaled(kLow, kHigh);
      EXPECT_NEAR(s.power_loss_db.max, 10.0 * std::log10(most.power_ratio), 1e-9);
      EXPECT_NEAR(s.power_loss_db.min, 10.0 * std::log10(least.power_ratio), 1e-9);
      EXPECT_NEAR(s.voltage_loss_db.max, 20.0 * std::log10(most.voltage_ratio), 1e-9);
      EXPECT_NEAR(s.current_loss_db.min, 20.0 * std::log10(least.current_ratio), 1e-9);
      const padcalc::Solution high = scaled(kHigh, kHigh), low = scaled(kLow, kLow);
      EXPECT_NEAR(s.presented_zin_ohms.max, high.presented_zin_ohms,
                  1e-9 * high.presented_zin_ohms);
      EXPECT_NEAR(s.presented_zin_ohms.min, low.presented_zin_ohms, 1e-9 * low.presented_zin_ohms);
      EXPECT_NEAR(s.presented_zout_ohms.max, high.presented_zout_ohms,
                  1e-9 * high.presented_zout_ohms);
      EXPECT_NEAR(s.presented_zout_ohms.min, low.presented_zout_ohms,
                  1e-9 * low.presented_zout_ohms);
      // The nodal solution of the nominal pad gives the report's figures.
      const Figures f =
          padcalc::netlist_figures(padcalc::pad_netlist(set.pads[k]), q.zin_ohms, q.zout_ohms);
      EXPECT_NEAR(f.power_loss_db, p.built.power_loss_db, 1e-9);
      EXPECT_NEAR(f.presented_zin_ohms, p.built.presented_zin_ohms, 1e-9 * f.presented_zin_ohms);
      EXPECT_NEAR(f.presented_zout_ohms, p.built.presented_zout_ohms, 1e-9 * f.presented_zout_ohms);
    }
  }
}

// A wire stays a wire: only real resistors are varied, and a short across the line keeps
// every loss infinite.
TEST(ToleranceSpread, WiresAndShorts) {
  const Netlist t = padcalc::pad_netlist({padcalc::Pad::kT, {0, 100, 50}});
  EXPECT_EQ(padcalc::tolerance_spread(t, 600, 150, 5).corners, 4);
  const Netlist shorted = padcalc::pad_netlist({padcalc::Pad::kPi, {1000, 0, 56}});
  const PadSpread s = padcalc::tolerance_spread(shorted, 600, 150, 5);
  EXPECT_TRUE(std::isinf(s.power_loss_db.min) && std::isinf(s.power_loss_db.max));
  EXPECT_EQ(s.presented_zout_ohms.max, 0.0);
  // The H pad's 0-ohm shunt leaves its output loop hanging from one node: no current at all,
  // though a solution of the network leaves a rounding remainder of it.
  const Netlist h = padcalc::pad_netlist({padcalc::Pad::kH, {100, 47, 0}});
  EXPECT_TRUE(std::isinf(padcalc::tolerance_spread(h, 600, 150, 5).voltage_loss_db.min));
  const Netlist straight = padcalc::pad_netlist({padcalc::Pad::kU, {0, 0, 0}, true});
  const PadSpread none = padcalc::tolerance_spread(straight, 600, 600, 5);
  EXPECT_EQ(none.corners, 1);
  EXPECT_EQ(none.power_loss_db.max, 0.0);
  EXPECT_EQ(none.presented_zin_ohms.min, 600.0);
}

}  // namespace

// The range a report gives holds the figure it gives, to the bit: at --tolerance 0 every
// corner is the built pad itself, solved by nodal analysis where the figure of a ladder pad
// is walked from the load, and the two may differ in their last digit; between equal
// impedances the U pad's straight connection is one solution against another at any
// tolerance.
TEST(ToleranceSpread, TheReportedRangeHoldsTheReportedFigure) {
  constexpr const char* kCases[] = {
      "--zin 600 --zout 150 --loss 20 --tolerance 0",
      "--zin 7.9 --zout 7.9 --loss 12.94 --tolerance 0 --series E6",
      "--zin 146.6 --zout 36.2 --loss 46.15 --tolerance 0 --series E48 --type voltage",
      "--zin 7.9 --zout 7.9 --loss 12.94 --tolerance 1",
  };
  int outside_by_rounding = 0;  // figures that the corners alone would leave outside
  for (const char* args : kCases) {
    const padcalc::Request q = sim_support::request_of_args(args);
    const padcalc::Report rep = padcalc::make_report(q);
    for (const padcalc::PadReport& p : rep.pads) {
      if (!p.spread) continue;
      const PadSpread corners =
          padcalc::tolerance_spread(p.netlist, q.zin_ohms, q.zout_ohms, *q.tolerance_pct);
      for (const Figure& fig : kFigures) {
        SCOPED_TRACE(std::string(args) + " " + padcalc::pad_name(p.pad) + " " + fig.name);
        const double v = p.built.*fig.value;
        EXPECT_LE((*p.spread.*fig.range).min, v);
        EXPECT_GE((*p.spread.*fig.range).max, v);
        outside_by_rounding += v < (corners.*fig.range).min || v > (corners.*fig.range).max;
      }
    }
  }
  EXPECT_GT(outside_by_rounding, 0);
}

namespace {

// The bridged-H's parts and their twins across its two lines, by name.
constexpr std::pair<const char*, const char*> kLineTwins[] = {
    {"R1", "R1b"}, {"R2", "R2b"}, {"R4", "R4b"}, {"R3", "R3"}};

// A random bridged-H: a design's exact values between z_ohms on both sides, each of its seven
// parts then moved on its own by up to half its value either way.
std::map<std::string, double> random_bridged_h(std::mt19937& rng, double& z_ohms) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  z_ohms = std::pow(10.0, 4.0 * unit(rng));
  const double loss_db = 0.5 + 59.5 * unit(rng);
  const std::array<double, 4> r =
      padcalc::bridged_exact(padcalc::Pad::kBridgedH, z_ohms, std::pow(10.0, loss_db / 20.0));
  std::map<std::string, double> ohms;
  for (const auto& [upper, lower] : kLineTwins)
    for (const char* name : {upper, lower}) {
      const std::size_t value = name[1] == '1' ? 0 : name[1] == '2' ? 1 : name[1] == '3' ? 2 : 3;
      ohms[name] = r[value] * (0.5 + unit(rng));
    }
  return ohms;
}

std::map<std::string, double> mirrored(std::map<std::string, double> ohms) {
  for (const auto& [upper, lower] : kLineTwins) std::swap(ohms[upper], ohms[lower]);
  return ohms;
}

}  // namespace

// The bridged-H is its own mirror image across its two lines: every part of the upper line
// swapped with its twin in the lower one, the tests' drawing of it gives the same figures
// (the same circuit with both ports' polarity turned). padcalc's solutions of the two differ
// only in their rounding, far within the trillionth the spread moves its bounds outward by:
// so its corner pass may take a corner's figures from its mirror image's.
TEST(ToleranceSpread, TheBridgedHIsItsOwnMirrorImageAcrossItsLines) {
  std::mt19937 rng(2512);
  double worst_share = 0.0;  // of padcalc's two solutions, in shares of the outward move
  for (int design = 0; design < 300; ++design) {
    double z = 0.0;
    const std::map<std::string, double> ohms = random_bridged_h(rng, z);
    const auto drawn = [&](const std::map<std::string, double>& values) {
      nodal::Circuit c = padcalc_test::drawn_pad(padcalc::Pad::kBridgedH, {1, 1, 1, 1});
      for (nodal::Branch& b : c.branches) b.ohms = values.at(b.name);
      return nodal::evaluate(c, z, z);
    };
    const nodal::Nodal a = drawn(ohms), b = drawn(mirrored(ohms));
    const auto same = [](double x, double y) { return std::fabs(x - y) <= 1e-12 * std::fabs(x); };
    SCOPED_TRACE("design " + std::to_string(design));
    EXPECT_TRUE(same(a.zin_ohms, b.zin_ohms));
    EXPECT_TRUE(same(a.zout_ohms, b.zout_ohms));
    EXPECT_TRUE(same(a.v_in / a.v_load, b.v_in / b.v_load));
    EXPECT_TRUE(same(a.i_load, b.i_load));
    const auto solved = [&](const std::map<std::string, double>& values) {
      Netlist net = padcalc::pad_netlist({padcalc::Pad::kBridgedH, {1, 1, 1, 1}});
      for (padcalc::Part& part : net.parts) part.ohms = values.at(part.name);
      return padcalc::netlist_figures(net, z, z);
    };
    const Figures f = solved(ohms), g = solved(mirrored(ohms));
    for (const Figure& fig : kFigures) {
      const double outward = 1e-12 * std::max(std::fabs(f.*fig.value), 1.0);
      worst_share = std::max(worst_share, std::fabs(f.*fig.value - g.*fig.value) / outward);
    }
  }
  EXPECT_LT(worst_share, 0.5);
}

namespace {

// Each figure's least and greatest value over the corners, and the first corner that takes it.
struct Extremes {
  double least = 0.0, most = 0.0;
  std::size_t least_at = 0, most_at = 0;
};

std::vector<Extremes> extremes_of(const std::vector<Figures>& corners) {
  std::vector<Extremes> out;
  for (const Figure& fig : kFigures) {
    Extremes e{corners[0].*fig.value, corners[0].*fig.value};
    for (std::size_t k = 1; k < corners.size(); ++k) {
      const double v = corners[k].*fig.value;
      if (v < e.least) e.least = v, e.least_at = k;
      if (v > e.most) e.most = v, e.most_at = k;
    }
    out.push_back(e);
  }
  return out;
}

}  // namespace

// The corner pass takes a bridged-H corner's figures from its mirror image's, and solves it
// only where that lies near an extreme: every figure's extremes, and the first corner that
// takes each, are those of the plain pass to the bit (so the spread is), and every corner's
// figures are within the rounding of its own. Random bridged-H pads of the reports at every
// tolerance and with tolerances of their own; at the edges of that, where every corner is
// solved (a wire or a short among the parts, halves of different values or tolerances, the
// other pads), the two passes are one.
TEST(ToleranceSpread, TheMirroredCornerPassGivesThePlainExtremes) {
  std::mt19937 rng(2513);
  constexpr double kTolerances[] = {0.0, 1e-9, 0.1, 1.0, 5.0, 20.0, 50.0};
  // The bridged-H's parts in the netlist's order: R1 R1b R4 R4b R3 R2 R2b.
  struct Case {
    const char* what;
    std::array<double, 7> scale;            // each part's value times this (0: a wire)
    std::array<double, 7> tolerance_share;  // each part's tolerance times this
  };
  constexpr std::array<double, 7> kSame = {1, 1, 1, 1, 1, 1, 1};
  constexpr Case kCases[] = {
      {"as built", kSame, kSame},
      {"parts within tolerances of their own", kSame, {1, 1, 0.5, 0.5, 0.2, 2, 2}},
      {"the bridges wires", {1, 1, 0, 0, 1, 1, 1}, kSame},
      {"a short across the lines", {1, 1, 1, 1, 0, 1, 1}, kSame},
      {"one line's input arm another value", {1, 1.1, 1, 1, 1, 1, 1}, kSame},
      {"one line's bridge within another tolerance", kSame, {1, 1, 1, 0.5, 1, 1, 1}},
  };
  int mirrored = 0;  // the designs whose corner pass took any corner from its mirror image
  for (int design = 0; design < 40; ++design) {
    padcalc::Request q = sim_support::random_request(rng, true);
    q.pad_mask = 1u << static_cast<unsigned>(padcalc::Pad::kBridgedT) |
                 1u << static_cast<unsigned>(padcalc::Pad::kBridgedH) |
                 1u << static_cast<unsigned>(padcalc::Pad::kH);
    const double pct = kTolerances[static_cast<std::size_t>(design) % std::size(kTolerances)];
    for (const padcalc::PadReport& p : padcalc::make_report(q).pads) {
      if (p.status == padcalc::PadStatus::kNotBuildable) continue;
      for (const Case& c : kCases) {
        const bool bridged_h = p.pad == padcalc::Pad::kBridgedH;
        if (!bridged_h && &c != &kCases[0]) continue;
        Netlist pad = p.netlist;
        std::vector<double> tolerance(pad.parts.size(), pct);
        for (std::size_t k = 0; bridged_h && k < pad.parts.size(); ++k) {
          pad.parts[k].ohms *= c.scale[k];
          tolerance[k] *= c.tolerance_share[k];
        }
        SCOPED_TRACE(std::string(padcalc::pad_name(p.pad)) + ", " + c.what + ", design " +
                     std::to_string(design) + ", " + std::to_string(pct) + " %");
        const std::vector<Figures> plain =
            padcalc::corner_figures_plain(pad, q.zin_ohms, q.zout_ohms, tolerance);
        const std::vector<Figures> fast =
            padcalc::corner_figures(pad, q.zin_ohms, q.zout_ohms, tolerance);
        ASSERT_EQ(fast.size(), plain.size());
        bool any_taken = false;
        for (std::size_t k = 0; k < plain.size(); ++k)
          for (const Figure& fig : kFigures) {
            const double a = plain[k].*fig.value, b = fast[k].*fig.value;
            any_taken = any_taken || a != b;
            if (a != b) {
              EXPECT_NEAR(a, b, 1e-12 * std::max(std::fabs(a), 1.0)) << fig.name;
            }
          }
        mirrored += any_taken;
        const std::vector<Extremes> want = extremes_of(plain), got = extremes_of(fast);
        for (std::size_t f = 0; f < want.size(); ++f) {
          SCOPED_TRACE(kFigures[f].name);
          EXPECT_EQ(got[f].least, want[f].least);
          EXPECT_EQ(got[f].most, want[f].most);
          EXPECT_EQ(got[f].least_at, want[f].least_at);
          EXPECT_EQ(got[f].most_at, want[f].most_at);
        }
      }
    }
  }
  EXPECT_GT(mirrored, 40);
}
