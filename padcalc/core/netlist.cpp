#include "padcalc/core/netlist.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "padcalc/core/circuit.h"

namespace padcalc {

namespace {

// Node indexes of the unbalanced pads.
constexpr int kIn = 0, kOut = 1, kGnd = 2, kMid = 3;
// Node indexes of the balanced pads.
constexpr int kInP = 0, kInN = 1, kOutP = 2, kOutN = 3, kMidP = 4, kMidN = 5;

Netlist unbalanced(Pad pad, std::vector<Part> parts, bool has_mid) {
  Netlist n;
  n.pad = pad;
  n.nodes = {"in", "out", "gnd"};
  if (has_mid) n.nodes.push_back("m");
  n.parts = std::move(parts);
  n.in_hi = kIn;
  n.in_lo = kGnd;
  n.out_hi = kOut;
  n.out_lo = kGnd;
  return n;
}

Netlist balanced(Pad pad, std::vector<Part> parts, bool has_mid) {
  Netlist n;
  n.pad = pad;
  n.balanced = true;
  n.nodes = {"in_p", "in_n", "out_p", "out_n"};
  if (has_mid) n.nodes.insert(n.nodes.end(), {"m_p", "m_n"});
  n.parts = std::move(parts);
  n.in_hi = kInP;
  n.in_lo = kInN;
  n.out_hi = kOutP;
  n.out_lo = kOutN;
  return n;
}

// The straight connection that stands for the U pad between equal impedances.
Netlist straight_connection(Pad pad) {
  Netlist n;
  n.pad = pad;
  n.balanced = is_balanced(pad);
  n.no_pad = true;
  n.nodes =
      n.balanced ? std::vector<std::string>{"in_p", "in_n"} : std::vector<std::string>{"in", "gnd"};
  n.in_hi = n.out_hi = 0;
  n.in_lo = n.out_lo = 1;
  return n;
}

}  // namespace

NodeGroups::NodeGroups(std::size_t nodes) : parent_(nodes) {
  std::iota(parent_.begin(), parent_.end(), 0);
}

int NodeGroups::root(int node) {
  while (parent_[static_cast<std::size_t>(node)] != node) {
    int& up = parent_[static_cast<std::size_t>(node)];
    up = parent_[static_cast<std::size_t>(up)];
    node = up;
  }
  return node;
}

bool NodeGroups::join(int a, int b) {
  const int ra = root(a), rb = root(b);
  if (ra == rb) return false;
  parent_[static_cast<std::size_t>(std::max(ra, rb))] = std::min(ra, rb);
  return true;
}

bool is_balanced(Pad pad) {
  switch (pad) {
    case Pad::kT:
    case Pad::kPi:
    case Pad::kL:
      return false;
    case Pad::kBridgedT:
      return false;
    case Pad::kH:
    case Pad::kO:
    case Pad::kU:
    case Pad::kBridgedH:
      return true;
  }
  return false;
}

Netlist pad_netlist(const PadValues& v) {
  if (v.no_pad) return straight_connection(v.pad);
  const double r1 = v.ohms[0], r2 = v.ohms[1], r3 = v.ohms[2], r4 = v.ohms[3];
  switch (v.pad) {
    case Pad::kT:
      return unbalanced(
          v.pad, {{"R1", kIn, kMid, r1}, {"R3", kMid, kGnd, r3}, {"R2", kMid, kOut, r2}}, true);
    case Pad::kPi:
      return unbalanced(
          v.pad, {{"R1", kIn, kGnd, r1}, {"R3", kIn, kOut, r3}, {"R2", kOut, kGnd, r2}}, false);
    case Pad::kL:
      return unbalanced(v.pad, {{"R1", kIn, kOut, r1}, {"R2", kOut, kGnd, r2}}, false);
    case Pad::kH:
      return balanced(v.pad,
                      {{"R1", kInP, kMidP, r1},
                       {"R1b", kInN, kMidN, r1},
                       {"R3", kMidP, kMidN, r3},
                       {"R2", kMidP, kOutP, r2},
                       {"R2b", kMidN, kOutN, r2}},
                      true);
    case Pad::kO:
      return balanced(v.pad,
                      {{"R1", kInP, kInN, r1},
                       {"R3", kInP, kOutP, r3},
                       {"R3b", kInN, kOutN, r3},
                       {"R2", kOutP, kOutN, r2}},
                      false);
    case Pad::kU:
      return balanced(v.pad,
                      {{"R1", kInP, kOutP, r1}, {"R3", kInN, kOutN, r3}, {"R2", kOutP, kOutN, r2}},
                      false);
    case Pad::kBridgedT:
      return unbalanced(v.pad,
                        {{"R1", kIn, kMid, r1},
                         {"R4", kIn, kOut, r4},
                         {"R3", kMid, kGnd, r3},
                         {"R2", kMid, kOut, r2}},
                        true);
    case Pad::kBridgedH:
      return balanced(v.pad,
                      {{"R1", kInP, kMidP, r1},
                       {"R1b", kInN, kMidN, r1},
                       {"R4", kInP, kOutP, r4},
                       {"R4b", kInN, kOutN, r4},
                       {"R3", kMidP, kMidN, r3},
                       {"R2", kMidP, kOutP, r2},
                       {"R2b", kMidN, kOutN, r2}},
                      true);
  }
  return {};
}

}  // namespace padcalc
