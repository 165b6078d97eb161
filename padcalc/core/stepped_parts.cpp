#include "padcalc/core/stepped_parts.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "padcalc/core/netlist.h"
#include "padcalc/core/rating.h"
#include "padcalc/core/stepped.h"
#include "padcalc/core/stock.h"

namespace padcalc {

namespace {

constexpr double kOpen = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each part's power (by name) in a circuit fed with input_power_w: its share of it.
void add_powers(const Netlist& net, const Solution& s, double input_power_w,
                std::map<std::string, double>& most_w) {
  for (std::size_t k = 0; k < net.parts.size(); ++k) {
    const double share = s.share[k];
    const double power_w = std::isfinite(share) ? share * input_power_w : 0.0;
    double& most = most_w[net.parts[k].name];
    most = std::max(most, power_w);
  }
}

// A volume control fed from its source's EMF: at each position the source drives the circuit
// with I = V / (Rs + Z(in)), I^2 Z(in) into it.
void control_powers(SteppedDesign& d) {
  const SteppedRequest& r = d.request;
  std::map<std::string, double> most_w;
  for (const SteppedPosition& p : d.positions) {
    const Netlist net = stepped_netlist(d, p.position, false);
    const Solution s = solve(net, r.source_ohms, r.load_ohms.value_or(kOpen));
    const double zin_ohms = s.presented_zin_ohms;
    double input_w = 0.0;
    if (std::isfinite(zin_ohms) && zin_ohms > 0.0) {
      const double amps = *r.source_volts / (r.source_ohms + zin_ohms);
      input_w = amps * amps * zin_ohms;
    }
    add_powers(net, s, input_w, most_w);
  }
  for (WiredPart& part : d.wiring.parts) part.max_power_w = most_w[part.part];
}

// A switched attenuator fed with the level's power at every setting; a bypassed section
// dissipates nothing.
void cascade_powers(SteppedDesign& d) {
  const double input_w = std::pow(10.0, *d.request.level_dbm / 10.0) / 1000.0;
  std::map<std::string, double> most_w;
  for (std::size_t s = 1; s <= d.settings.size(); ++s) {
    const Netlist net = stepped_netlist(d, s, false);
    add_powers(net, solve(net, d.request.z_ohms, d.request.z_ohms), input_w, most_w);
  }
  const char* const names[] = {"R1", "R2", "R3", "R4"};
  for (std::size_t i = 0; i < d.sections.size(); ++i)
    for (std::size_t k = 0; k < 4; ++k) {
      const auto it = most_w.find(std::string(names[k]) + "_" + std::to_string(i + 1));
      d.sections[i].max_power_w[k] = it == most_w.end() ? 0.0 : it->second;
    }
}

// The rating of a part of standard_ohms dissipating power_w, as a pad's part is rated; a note
// where it falls short.
double rate(SteppedDesign& d, const std::string& part, std::size_t section, double ohms,
            double power_w) {
  const SteppedRequest& r = d.request;
  const PartRating rated = rate_stocked_part(r.rating, r.stock.get(), ohms, power_w);
  if (rated.lack != RatingLack::kNone) d.rating_notes.push_back({part, section, rated});
  return rated.rating_w;
}

void add_ratings(SteppedDesign& d) {
  const char* const names[] = {"R1", "R2", "R3", "R4"};
  for (std::size_t i = 0; i < d.sections.size(); ++i) {
    SteppedSection& s = d.sections[i];
    for (std::size_t k = 0; k < 4; ++k)
      s.rating_w[k] = k < (s.pad == Pad::kBridgedT ? 4u : 3u)
                          ? rate(d, names[k], i + 1, s.standard_ohms[k], s.max_power_w[k])
                          : kNaN;
  }
  for (WiredPart& p : d.wiring.parts)
    p.rating_w = rate(d, p.part, 0, p.standard_ohms, p.max_power_w);
}

// Each value's count, most power and largest rating, one entry a value.
void count(std::map<double, SteppedDesign::PartCount>& list, double ohms, double power_w,
           double rating_w, std::size_t channels) {
  if (!(ohms > 0.0) || std::isinf(ohms)) return;  // a wire, or no part
  SteppedDesign::PartCount& c = list[ohms];
  const bool first = c.count == 0;
  c.standard_ohms = ohms;
  c.count += channels;
  c.max_power_w = std::max(c.max_power_w, power_w);
  if (first)
    c.rating_w = rating_w;
  else
    c.rating_w =
        std::isnan(rating_w) || std::isnan(c.rating_w) ? kNaN : std::max(c.rating_w, rating_w);
}

}  // namespace

void add_parts_and_powers(SteppedDesign& d) {
  const SteppedRequest& r = d.request;
  const bool switched = r.kind == SteppedKind::kSwitched;
  d.powers = switched ? r.level_dbm.has_value() : r.source_volts.has_value();
  if (d.powers) {
    switched ? cascade_powers(d) : control_powers(d);
    add_ratings(d);
  }
  std::map<double, SteppedDesign::PartCount> list;
  if (switched) {
    for (const SteppedSection& s : d.sections)
      for (std::size_t k = 0; k < (s.pad == Pad::kBridgedT ? 4u : 3u); ++k)
        count(list, s.standard_ohms[k], s.max_power_w[k], s.rating_w[k], r.channels);
  } else {
    for (const WiredPart& p : d.wiring.parts)
      count(list, p.standard_ohms, p.max_power_w, p.rating_w, r.channels);
  }
  for (const auto& [ohms, c] : list) d.parts.push_back(c);
}

}  // namespace padcalc
