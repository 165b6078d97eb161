#include "padcalc/output/spice.h"

#include <cctype>
#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "padcalc/core/ascii.h"
#include "padcalc/core/circuit.h"
#include "padcalc/core/netlist.h"

namespace padcalc {

namespace {

// "t", "pi", ... with the prefix: the stem of the bench's node and element names.
std::string bench_stem(Pad pad, std::string_view prefix) {
  return std::string(prefix) + lower(pad_name(pad));
}

// The subcircuit's ports in the order an instance connects them.
std::string port_list(const Netlist& pad) {
  if (pad.balanced) return "in_p in_n out_p out_n";
  return "in out gnd";
}

// Each port of the subcircuit, in the order of port_list, and the netlist's node it is.
std::vector<std::pair<std::string_view, int>> port_nodes(const Netlist& pad) {
  if (pad.balanced)
    return {{"in_p", pad.in_hi}, {"in_n", pad.in_lo}, {"out_p", pad.out_hi}, {"out_n", pad.out_lo}};
  return {{"in", pad.in_hi}, {"out", pad.out_hi}, {"gnd", pad.in_lo}};
}

// The pad's status and notes as a comment; for a pad not written, why.
std::string pad_comment(const WrittenPad& v) {
  std::string text = v.status;
  if (v.no_pad && text.empty()) text = "none between equal impedances, a straight connection";
  if (!v.built && text.empty()) text = "not built";
  for (std::size_t k = 0; k < v.notes.size(); ++k) text += (k == 0 ? ": " : "; ") + v.notes[k];
  if (text.empty()) return {};
  return "* " + std::string(pad_name(v.pad)) + " pad: " + text + "\n";
}

}  // namespace

std::string spice_number(double v) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, v);
  return std::string(text, result.ptr);
}

std::string spice_subckt_name(Pad pad, std::string_view prefix) {
  return std::string(prefix) + "pad_" + lower(pad_name(pad));
}

std::string spice_subckt(const Netlist& pad, std::string_view prefix) {
  const std::string name = spice_subckt_name(pad.pad, prefix);
  std::string out = "* " + std::string(pad_name(pad.pad)) + " pad, " +
                    (pad.balanced ? "balanced" : "unbalanced") + ": ports " + port_list(pad) + "\n";
  out += ".subckt " + name + " " + port_list(pad) + "\n";
  // A wire that would close a loop of wires joins nodes that are joined already, and a loop
  // of 0 V sources has no solution: it is left out.
  NodeGroups wires(pad.nodes.size());
  for (const Part& p : pad.parts) {
    const std::string a = pad.nodes[static_cast<std::size_t>(p.a)];
    const std::string b = pad.nodes[static_cast<std::size_t>(p.b)];
    if (p.ohms != 0.0) {
      out += p.name + " " + a + " " + b + " " + spice_number(p.ohms) + "\n";
    } else if (wires.join(p.a, p.b)) {
      // SPICE has no 0-ohm resistor (it makes one of a milliohm); a 0 V source is a wire.
      out += "* " + p.name + " is 0 ohms: a wire\n";
      out += "V" + p.name + " " + a + " " + b + " DC 0\n";
    } else {
      out += "* " + p.name + " is 0 ohms: a wire between " + a + " and " + b + ", joined already\n";
    }
  }
  // A port the netlist joins to another port's node (the output of a shunt across the input)
  // is a wire to that node.
  for (const auto& [port, node] : port_nodes(pad)) {
    const std::string& joined = pad.nodes[static_cast<std::size_t>(node)];
    if (joined == port) continue;
    out += "* " + std::string(port) + " is " + joined + ": a wire\n";
    out += "V" + std::string(port) + " " + joined + " " + std::string(port) + " DC 0\n";
  }
  out += ".ends " + name + "\n";
  return out;
}

std::vector<std::string> spice_bench_vectors(const Netlist& pad, std::string_view prefix) {
  const std::string stem = bench_stem(pad.pad, prefix);
  if (pad.balanced)
    return {"v(" + stem + "_in_p)", "v(" + stem + "_out_p)", "v(" + stem + "_out_n)",
            "i(v" + stem + "_src)"};
  return {"v(" + stem + "_in)", "v(" + stem + "_out)", "i(v" + stem + "_src)"};
}

SpiceBench spice_bench(const Netlist& pad, std::string_view prefix, double z_in_ohms,
                       double z_out_ohms) {
  const std::string s = bench_stem(pad.pad, prefix);
  const std::string in = pad.balanced ? s + "_in_p" : s + "_in";
  const std::string out_hi = pad.balanced ? s + "_out_p" : s + "_out";
  const std::string out_lo = pad.balanced ? s + "_out_n" : "0";
  SpiceBench b;
  b.elements = "* " + std::string(pad_name(pad.pad)) + " pad bench: 1 V behind Z(in) " +
               spice_number(z_in_ohms) + " ohms, Z(out) " + spice_number(z_out_ohms) +
               " ohms as the load\n";
  b.elements += "v" + s + "_src " + s + "_src 0 DC 1\n";
  b.elements += "r" + s + "_src " + s + "_src " + in + " " + spice_number(z_in_ohms) + "\n";
  // The instance's nodes in the order of the subcircuit's ports.
  const std::string ports =
      pad.balanced ? in + " 0 " + out_hi + " " + out_lo : in + " " + out_hi + " 0";
  b.elements += "x" + s + " " + ports + " " + spice_subckt_name(pad.pad, prefix) + "\n";
  b.elements += "r" + s + "_load " + out_hi + " " + out_lo + " " + spice_number(z_out_ohms) + "\n";
  b.print = "print";
  for (const std::string& v : spice_bench_vectors(pad, prefix)) b.print += " " + v;
  b.print += "\n";
  return b;
}

std::string spice_netlist(const std::vector<PadSet>& designs, bool bench) {
  std::string out = "* padcalc: resistive pads as subcircuits\n";
  bool any_bench = false;
  std::string prints;
  for (std::size_t i = 0; i < designs.size(); ++i) {
    const PadSet& d = designs[i];
    const std::string prefix = designs.size() > 1 ? "d" + std::to_string(i + 1) + "_" : "";
    out += "\n";
    for (const std::string& line : d.description) out += "* " + line + "\n";
    for (const WrittenPad& v : d.pads) {
      out += pad_comment(v);
      if (!v.built || v.no_pad) continue;
      const Netlist pad = pad_netlist(v);
      out += spice_subckt(pad, prefix);
      if (bench) {
        const SpiceBench b = spice_bench(pad, prefix, d.z_in_ohms, d.z_out_ohms);
        out += b.elements;
        prints += b.print;
        any_bench = true;
      }
    }
  }
  if (any_bench) {
    out += "\n* With I = -i(v..._src), the current into the input, and V(out) the voltage across\n";
    out += "* the load (v(..._out_p) - v(..._out_n) for a balanced pad):\n";
    out += "*   Z(in) = v(..._in) / I (v(..._in_p) for a balanced pad)\n";
    out += "*   power loss = 10 log10(v(..._in) I Z(out) / V(out)^2) dB\n";
    out += "*   voltage loss = 20 log10(v(..._in) / V(out)) dB\n";
    out += "*   current loss = 20 log10(I Z(out) / V(out)) dB\n";
    out += ".control\nset numdgt=15\nop\n" + prints + "quit\n.endc\n";
  }
  out += ".end\n";
  return out;
}

}  // namespace padcalc
