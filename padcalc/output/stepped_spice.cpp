// A stepped attenuator as a SPICE netlist with its switch at one position.
#include <cstddef>
#include <string>

#include "padcalc/core/netlist.h"
#include "padcalc/core/series.h"
#include "padcalc/core/stepped.h"
#include "padcalc/output/spice.h"
#include "padcalc/output/stepped_writers.h"
#include "padcalc/output/wording.h"
#include "padcalc/text/numbers.h"

namespace padcalc {

namespace {

// What the file's switch position does, in words.
std::string position_comment(const SteppedDesign& d, std::size_t position) {
  // A switched attenuator fills d.settings and the other kinds d.positions, so the kind decides
  // which list the number counts in. It counts from 1 in both.
  if (d.request.kind == SteppedKind::kSwitched) {
    const SteppedSetting& s = d.settings[position - 1];
    return "* setting " + std::to_string(position) + " of " + std::to_string(d.settings.size()) +
           ": sections in " + sections_text(s) + ", " + plain_number(s.target_db) +
           " dB; the others bypassed by wires\n";
  }
  const SteppedPosition& p = d.positions[position - 1];
  // The mute is tested first because it has no depth worth quoting.
  if (p.mute) return "* position " + std::to_string(position) + ": the mute, to ground\n";
  return "* position " + std::to_string(position) + " of " + std::to_string(d.positions.size()) +
         ": " + plain_number(p.target_db) + " dB below position 1\n";
}

// The subcircuit: ports in out gnd. A 0-ohm part is a 0 V source, SPICE's wire.
std::string subckt(const Netlist& net, const std::string& name) {
  std::string out = ".subckt " + name + " in out gnd\n";
  // Keeps track of which nodes are already tied together by the 0 V sources written so far.
  NodeGroups wires(net.nodes.size());
  for (const Part& p : net.parts) {
    const std::string& a = net.nodes[static_cast<std::size_t>(p.a)];
    const std::string& b = net.nodes[static_cast<std::size_t>(p.b)];
    if (p.ohms != 0.0) {
      // SPICE takes an element's type from its first letter, so a name that does not start with R
      // gets one in front: S2 becomes RS2, while R1 stays as it is.
      out += (p.name.starts_with('R') ? "" : "R") + p.name + " " + a + " " + b + " " +
             spice_number(p.ohms) + "\n";
    } else if (wires.join(p.a, p.b)) {
      out += "V" + p.name + " " + a + " " + b + " DC 0\n";
    }
  }
  return out + ".ends " + name + "\n";
}

// 1 V behind the source's resistance, the load across the output.
std::string bench(const std::string& name, double source_ohms, std::optional<double> load_ohms) {
  std::string out = "* bench: 1 V behind " + ohms_text(source_ohms) + ", load " +
                    (load_ohms ? ohms_text(*load_ohms) : std::string("none")) + "\n";
  // A source of 0 ohms drives the input node directly, with no series resistor to write.
  if (source_ohms > 0.0) {
    out += "vsrc src 0 DC 1\nrsrc src in " + spice_number(source_ohms) + "\n";
  } else {
    out += "vsrc in 0 DC 1\n";
  }
  // The nodes follow the order of the .subckt line: in, out, then gnd, which is tied here to
  // SPICE's global ground 0.
  out += "xctl in out 0 " + name + "\n";
  if (load_ohms) out += "rload out 0 " + spice_number(*load_ohms) + "\n";
  return out + ".control\nset numdgt=15\nop\nprint v(in) v(out) i(vsrc)\nquit\n.endc\n";
}

}  // namespace

std::string write_stepped_spice(const SteppedDesign& d, std::size_t position, bool exact,
                                bool with_bench) {
  const SteppedRequest& r = d.request;
  const std::string name = "stepped_" + std::string(stepped_kind_name(r.kind));
  // SPICE reads a netlist's first line as its title, whatever it holds, so this line has to stay
  // in front of the circuit.
  std::string out =
      "* padcalc: a stepped attenuator, " + std::string(stepped_kind_name(r.kind)) + ", " +
      (exact ? std::string("exact values") : stepped_values_name(r) + std::string(" values")) +
      "\n";
  out += position_comment(d, position);
  out += subckt(stepped_netlist(d, position, exact), name);
  if (with_bench) {
    const bool switched = r.kind == SteppedKind::kSwitched;
    // A switched attenuator is measured between its own impedance on both sides. With ideal
    // matched pads v(in) is then 0.5 V, and 20 dB of loss gives 0.05 V at the output.
    out += bench(name, switched ? r.z_ohms : r.source_ohms,
                 switched ? std::optional<double>(r.z_ohms) : r.load_ohms);
  }
  return out + ".end\n";
}

}  // namespace padcalc
