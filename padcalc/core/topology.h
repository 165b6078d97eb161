// The pads' circuits, one table: each pad's nodes, its ports and its parts, which of the
// values R1 to R4 each part takes, each part's role and its place in a drawing, and whether
// the pad is a ladder (its parts in the order a signal meets them, each in series with the
// line or across it).
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "padcalc/core/pad.h"

namespace padcalc {

// What a part is in its pad: an arm along a line, a shunt across the lines, or a bridge that
// joins a line's input node to its output node over the arms between them.
enum class PartRole : unsigned char { kArm, kShunt, kBridge };

// The line of a drawing an arm or a bridge lies on: the upper (the signal's) or the lower one
// (a balanced pad's other line, an unbalanced pad's common line).
enum class DrawnLine : unsigned char { kUpper, kLower };

// Which side of a shunt its name and value stand on: left of it, low; right of it, high; or
// right of it at its middle, between the labels of two lines' arms.
enum class LabelSide : unsigned char { kLeft, kRight, kRightMiddle };

// A drawing of a pad runs from its input terminals (0) to its output ones (this far along).
inline constexpr double kDrawingLength = 63.0;

// Where a part stands in a drawing: how far along from the input terminals (an arm's or a
// shunt's middle, a bridge's), on which line, and where a shunt is labelled.
struct DrawnPlace {
  double along = 0.0;
  DrawnLine line = DrawnLine::kUpper;
  LabelSide label = LabelSide::kRight;
};

// One part of a pad: its name, the value it takes (0 to 3: R1 to R4), the nodes it joins, its
// role and its place in a drawing. A balanced pad's series arm split between the two lines is
// two parts, "R1" in the upper line and "R1b" in the lower one.
struct PartSpec {
  const char* name;
  std::size_t value;
  int a;
  int b;
  PartRole role;
  DrawnPlace place;
  constexpr bool shunt() const { return role == PartRole::kShunt; }
};

struct Topology {
  bool balanced;
  bool ladder;
  std::span<const char* const> nodes;
  int in_hi, in_lo, out_hi, out_lo;
  std::span<const PartSpec> parts;  // from the input side to the output side
  // How far along a drawing an unbalanced pad's common line is grounded; negative: nowhere.
  double ground_along = -1.0;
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

// Shorthands for the rows: an arm on the upper or the lower line, a shunt, a bridge.
inline constexpr PartRole kArm = PartRole::kArm, kShunt = PartRole::kShunt,
                          kBridge = PartRole::kBridge;
inline constexpr DrawnLine kUpper = DrawnLine::kUpper, kLower = DrawnLine::kLower;
inline constexpr LabelSide kLeft = LabelSide::kLeft, kRight = LabelSide::kRight;
// The middle of a drawing.
inline constexpr double kMid = kDrawingLength / 2.0;

inline constexpr PartSpec kT[] = {{"R1", 0, 0, 3, kArm, {16.0, kUpper}},
                                  {"R3", 2, 3, 2, kShunt, {kMid, kUpper, kRight}},
                                  {"R2", 1, 3, 1, kArm, {47.0, kUpper}}};
inline constexpr PartSpec kPi[] = {{"R1", 0, 0, 2, kShunt, {10.0, kUpper, kRight}},
                                   {"R3", 2, 0, 1, kArm, {kMid, kUpper}},
                                   {"R2", 1, 1, 2, kShunt, {53.0, kUpper, kLeft}}};
inline constexpr PartSpec kL[] = {{"R1", 0, 0, 1, kArm, {22.0, kUpper}},
                                  {"R2", 1, 1, 2, kShunt, {46.0, kUpper, kLeft}}};
inline constexpr PartSpec kH[] = {{"R1", 0, 0, 4, kArm, {16.0, kUpper}},
                                  {"R1b", 0, 1, 5, kArm, {16.0, kLower}},
                                  {"R3", 2, 4, 5, kShunt, {kMid, kUpper, kRight}},
                                  {"R2", 1, 4, 2, kArm, {47.0, kUpper}},
                                  {"R2b", 1, 5, 3, kArm, {47.0, kLower}}};
inline constexpr PartSpec kO[] = {{"R1", 0, 0, 1, kShunt, {10.0, kUpper, kRight}},
                                  {"R3", 2, 0, 2, kArm, {kMid, kUpper}},
                                  {"R3b", 2, 1, 3, kArm, {kMid, kLower}},
                                  {"R2", 1, 2, 3, kShunt, {53.0, kUpper, kLeft}}};
inline constexpr PartSpec kU[] = {{"R1", 0, 0, 2, kArm, {22.0, kUpper}},
                                  {"R3", 2, 1, 3, kArm, {22.0, kLower}},
                                  {"R2", 1, 2, 3, kShunt, {46.0, kUpper, kLeft}}};
// The one-resistor pads: in, out and gnd with R1 along the line; and R1 across it, the output
// the input itself.
inline constexpr const char* kShuntNodes[] = {"in", "gnd"};
inline constexpr PartSpec kRSeries[] = {{"R1", 0, 0, 1, kArm, {kMid, kUpper}}};
inline constexpr PartSpec kRShunt[] = {{"R1", 0, 0, 1, kShunt, {kMid, kUpper, kRight}}};
inline constexpr PartSpec kBridgedT[] = {{"R1", 0, 1, 2, kArm, {16.0, kUpper}},
                                         {"R4", 3, 1, 3, kBridge, {kMid, kUpper}},
                                         {"R3", 2, 2, 0, kShunt, {kMid, kUpper, kLeft}},
                                         {"R2", 1, 2, 3, kArm, {47.0, kUpper}}};
inline constexpr PartSpec kBridgedH[] = {
    {"R1", 0, 1, 2, kArm, {16.0, kUpper}},
    {"R1b", 0, 0, 4, kArm, {16.0, kLower}},
    {"R4", 3, 1, 3, kBridge, {kMid, kUpper}},
    {"R4b", 3, 0, 5, kBridge, {kMid, kLower}},
    {"R3", 2, 2, 4, kShunt, {kMid, kUpper, LabelSide::kRightMiddle}},
    {"R2", 1, 2, 3, kArm, {47.0, kUpper}},
    {"R2b", 1, 4, 5, kArm, {47.0, kLower}}};

inline constexpr Topology kTopologies[] = {
    {false, true, {kUnbalancedNodes, 4}, 0, 2, 1, 2, kT, kMid},
    {false, true, {kUnbalancedNodes, 3}, 0, 2, 1, 2, kPi, kMid},
    {false, true, {kUnbalancedNodes, 3}, 0, 2, 1, 2, kL, 22.0},
    {true, true, {kBalancedNodes, 6}, 0, 1, 2, 3, kH},
    {true, true, {kBalancedNodes, 4}, 0, 1, 2, 3, kO},
    {true, true, {kBalancedNodes, 4}, 0, 1, 2, 3, kU},
    {false, false, kBridgedTNodes, 1, 0, 3, 0, kBridgedT, kMid},
    {true, false, kBridgedHNodes, 1, 0, 3, 5, kBridgedH},
    {false, true, {kUnbalancedNodes, 3}, 0, 2, 1, 2, kRSeries, kMid},
    {false, true, kShuntNodes, 0, 1, 0, 1, kRShunt, kMid},
};

}  // namespace topology_tables

constexpr const Topology& topology(Pad pad) {
  return topology_tables::kTopologies[static_cast<std::size_t>(pad)];
}

// Bit k set where part k of the pad is a shunt.
constexpr unsigned shunt_mask(Pad pad) {
  unsigned mask = 0;
  for (std::size_t k = 0; k < topology(pad).parts.size(); ++k)
    if (topology(pad).parts[k].shunt()) mask |= 1u << k;
  return mask;
}

}  // namespace padcalc
