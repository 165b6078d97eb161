// A pad's netlist (padcalc's parts between named nodes) as a circuit of the tests' own nodal
// solver, for the checks of figures the solver finds directly (S-parameters).
#pragma once

#include "nodal.h"
#include "padcalc/core/netlist.h"

namespace padcalc_test {

inline nodal::Circuit circuit_of(const padcalc::PadValues& values) {
  const padcalc::Netlist n = padcalc::pad_netlist(values);
  nodal::Circuit c{static_cast<int>(n.nodes.size()), {}, n.in_hi, n.in_lo, n.out_hi, n.out_lo};
  for (const padcalc::Part& part : n.parts)
    c.branches.push_back({part.name, part.a, part.b, part.ohms});
  return c;
}

}  // namespace padcalc_test
