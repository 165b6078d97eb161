// The schematic page: well-formed XML, rendered by a real SVG renderer without a warning, and
// every value of the design written on it, each pad's in its own drawing.
#include "padcalc/output/svg.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "padcalc/core/netlist.h"
#include "padcalc/core/report.h"
#include "padcalc/text/numbers.h"
#include "sim_support.h"

namespace {

using sim_support::ScratchDir;

// The texts of the <text> elements in a piece of the page.
std::multiset<std::string> texts(const std::string& svg) {
  std::multiset<std::string> found;
  for (std::size_t at = svg.find("<text "); at != std::string::npos;
       at = svg.find("<text ", at + 1)) {
    const std::size_t start = svg.find('>', at) + 1;
    found.insert(svg.substr(start, svg.find("</text>", start) - start));
  }
  return found;
}

// The drawings of the pads, one <g> each, in page order.
std::vector<std::string> pad_drawings(const std::string& svg) {
  std::vector<std::string> groups;
  for (std::size_t at = svg.find("<g>"); at != std::string::npos; at = svg.find("<g>", at + 1))
    groups.push_back(svg.substr(at, svg.find("</g>", at) - at));
  return groups;
}

const std::string kOhm = " \u03a9";

padcalc::Request request(double zin_ohms, double zout_ohms, double loss_db) {
  padcalc::Request q;
  q.zin_ohms = zin_ohms;
  q.zout_ohms = zout_ohms;
  q.loss_db = loss_db;
  return q;
}

// Fixed designs (equal impedances, the widest values of the range) and random ones, with
// standard and exact values.
std::vector<padcalc::PadSet> designs() {
  std::vector<padcalc::PadSet> sets = {
      sim_support::pad_set(padcalc::make_report(request(600, 600, 10)), false),
      sim_support::pad_set(padcalc::make_report(request(600, 150, 20)), true),
      sim_support::pad_set(padcalc::make_report(request(10000, 1, 60)), true),
      sim_support::pad_set(padcalc::make_report(request(10000, 10000, 0.5)), false)};
  std::mt19937 rng(99);
  for (int i = 0; i < 4; ++i)
    sets.push_back(
        sim_support::pad_set(padcalc::make_report(sim_support::random_request(rng)), i % 2 == 0));
  return sets;
}

TEST(SvgSchematics, EveryValueOnItsPadsDrawing) {
  for (const padcalc::PadSet& set : designs()) {
    SCOPED_TRACE(set.description[0]);
    const std::string svg = padcalc::svg_schematics(set);
    EXPECT_EQ(texts(svg).count(set.description[0]), 1u);
    const std::vector<std::string> drawings = pad_drawings(svg);
    ASSERT_EQ(drawings.size(), set.pads.size());
    for (std::size_t k = 0; k < set.pads.size(); ++k) {
      const padcalc::Netlist pad = padcalc::pad_netlist(set.pads[k]);
      const std::multiset<std::string> t = texts(drawings[k]);
      SCOPED_TRACE(padcalc::pad_name(pad.pad));
      EXPECT_EQ(t.count("Z(in)"), 1u);
      EXPECT_EQ(t.count("Z(out)"), 1u);
      EXPECT_GE(t.count(padcalc::plain_number(set.z_in_ohms) + kOhm), 1u);
      EXPECT_GE(t.count(padcalc::plain_number(set.z_out_ohms) + kOhm), 1u);
      for (const padcalc::Part& part : pad.parts) {
        EXPECT_EQ(t.count(part.name), 1u);
        // Standard values in the report's own decimal form; exact ones to four decimals as the
        // text report prints them.
        char exact[64];
        std::snprintf(exact, sizeof exact, "%.4f", part.ohms);
        const std::string value = set.exact_values ? exact : padcalc::plain_number(part.ohms);
        EXPECT_GE(t.count(value + kOhm), 1u) << value;
      }
    }
  }
}

TEST(SvgSchematics, WellFormedAndRenderedWithoutWarnings) {
  ScratchDir dir;
  const std::vector<padcalc::PadSet> sets = designs();
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string file = dir.file("pads" + std::to_string(i) + ".svg");
    const std::string png = dir.file("pads" + std::to_string(i) + ".png");
    sim_support::write_file(file, padcalc::svg_schematics(sets[i]));
    const sim_support::ToolRun lint = sim_support::run_tool(dir, "xmllint --noout '" + file + "'");
    EXPECT_EQ(lint.status, 0) << lint.err;
    EXPECT_EQ(lint.err, "");
    const sim_support::ToolRun render =
        sim_support::run_tool(dir, "rsvg-convert -o '" + png + "' '" + file + "'");
    EXPECT_EQ(render.status, 0) << render.err;
    EXPECT_EQ(render.err, "");
    EXPECT_EQ(sim_support::read_file(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
  }
}

// The page is A4 for the pads there are; text that XML reserves is escaped.
TEST(SvgSchematics, OnePageAndEscapedText) {
  padcalc::PadSet set = designs()[0];
  set.description = {"a <b> & c"};
  const std::string svg = padcalc::svg_schematics(set);
  EXPECT_NE(svg.find("width=\"210.00mm\" height=\"297.00mm\""), std::string::npos);
  EXPECT_NE(svg.find(">a &lt;b&gt; &amp; c</text>"), std::string::npos);
}

}  // namespace
