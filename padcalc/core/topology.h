// The pads' circuits, one table: each pad's nodes, its ports and its parts, which of the
// values R1 to R4 each part takes, and whether the pad is a ladder (its parts in the order a
// signal meets them, each in series with the line or across it).
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "padcalc/core/pad.h"

namespace padcalc {

// One part of a pad: its name, the value it takes (0 to 3: R1 to R4), the nodes it joins, and
// whether it lies across the line (a shunt) rather than along it. A balanced pad's series arm
// split between the two lines is two parts, "R1" in the upper line and "R1b" in the lower one.
struct PartSpec {
  const char* name;
  std::size_t value;
  int a;
  int b;
  bool shunt;
};

struct Topology {
  bool balanced;
  bool ladder;
  std::span<const char* const> nodes;
  int in_hi, in_lo, out_hi, out_lo;
  std::span<const PartSpec> parts;  // from the input side to the output side
};

namespace topology_tables {

// Unbalanced ladders: the ports in, out and gnd (the common line), and the T's middle m.
inline constexpr const char* kUnbalancedNodes[] = {"in", "out", "gnd", "m"};
// Balanced ladders: the upper and lower line of each side, and the H's middles m_p and m_n.
inline constexpr const char* kBalancedNodes[] = {"in_p", "in_n", "out_p", "out_n", "m_p", "m_n"};
// The bridged pads, numbered from the common line (bridged-T) or the input's lower line
// (bridged-H) as their nodal solution takes them.
inline constexpr const char* kBridgedTNodes[] = {"gnd", "in", "m", "out"};
inline constexpr const char* kBridgedHNodes[] = {"in_n", "in_p", "m_p", "out_p", "m_n", "out_n"};

inline constexpr PartSpec kT[] = {
    {"R1", 0, 0, 3, false}, {"R3", 2, 3, 2, true}, {"R2", 1, 3, 1, false}};
inline constexpr PartSpec kPi[] = {
    {"R1", 0, 0, 2, true}, {"R3", 2, 0, 1, false}, {"R2", 1, 1, 2, true}};
inline constexpr PartSpec kL[] = {{"R1", 0, 0, 1, false}, {"R2", 1, 1, 2, true}};
inline constexpr PartSpec kH[] = {{"R1", 0, 0, 4, false},
                                  {"R1b", 0, 1, 5, false},
                                  {"R3", 2, 4, 5, true},
                                  {"R2", 1, 4, 2, false},
                                  {"R2b", 1, 5, 3, false}};
inline constexpr PartSpec kO[] = {
    {"R1", 0, 0, 1, true}, {"R3", 2, 0, 2, false}, {"R3b", 2, 1, 3, false}, {"R2", 1, 2, 3, true}};
inline constexpr PartSpec kU[] = {
    {"R1", 0, 0, 2, false}, {"R3", 2, 1, 3, false}, {"R2", 1, 2, 3, true}};
// The one-resistor pads: in, out and gnd with R1 along the line; and R1 across it, the output
// the input itself.
inline constexpr const char* kShuntNodes[] = {"in", "gnd"};
inline constexpr PartSpec kRSeries[] = {{"R1", 0, 0, 1, false}};
inline constexpr PartSpec kRShunt[] = {{"R1", 0, 0, 1, true}};
inline constexpr PartSpec kBridgedT[] = {
    {"R1", 0, 1, 2, false}, {"R4", 3, 1, 3, false}, {"R3", 2, 2, 0, true}, {"R2", 1, 2, 3, false}};
inline constexpr PartSpec kBridgedH[] = {{"R1", 0, 1, 2, false}, {"R1b", 0, 0, 4, false},
                                         {"R4", 3, 1, 3, false}, {"R4b", 3, 0, 5, false},
                                         {"R3", 2, 2, 4, true},  {"R2", 1, 2, 3, false},
                                         {"R2b", 1, 4, 5, false}};

inline constexpr Topology kTopologies[] = {
    {false, true, {kUnbalancedNodes, 4}, 0, 2, 1, 2, kT},
    {false, true, {kUnbalancedNodes, 3}, 0, 2, 1, 2, kPi},
    {false, true, {kUnbalancedNodes, 3}, 0, 2, 1, 2, kL},
    {true, true, {kBalancedNodes, 6}, 0, 1, 2, 3, kH},
    {true, true, {kBalancedNodes, 4}, 0, 1, 2, 3, kO},
    {true, true, {kBalancedNodes, 4}, 0, 1, 2, 3, kU},
    {false, false, kBridgedTNodes, 1, 0, 3, 0, kBridgedT},
    {true, false, kBridgedHNodes, 1, 0, 3, 5, kBridgedH},
    {false, true, {kUnbalancedNodes, 3}, 0, 2, 1, 2, kRSeries},
    {false, true, kShuntNodes, 0, 1, 0, 1, kRShunt},
};

}  // namespace topology_tables

constexpr const Topology& topology(Pad pad) {
  return topology_tables::kTopologies[static_cast<std::size_t>(pad)];
}

// Bit k set where part k of the pad is a shunt.
constexpr unsigned shunt_mask(Pad pad) {
  unsigned mask = 0;
  for (std::size_t k = 0; k < topology(pad).parts.size(); ++k)
    if (topology(pad).parts[k].shunt) mask |= 1u << k;
  return mask;
}

}  // namespace padcalc
