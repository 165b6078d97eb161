// Pads drawn as schematics in SVG, each placed from its topology.
#include "padcalc/output/svg.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "padcalc/core/circuit.h"
#include "padcalc/core/netlist.h"
#include "padcalc/core/topology.h"
#include "padcalc/text/numbers.h"
#include "padcalc/text/text.h"

namespace padcalc {

namespace {

// Page geometry, millimetres: two columns of four pads on the page of svg.h.
constexpr double kCellWidth = 95.0, kCellHeight = 62.0;
constexpr double kGridTop = 36.0;
constexpr std::size_t kColumns = 2;

// Inside a cell: the two lines, the terminals and the terminations.
constexpr double kTop = 19.0, kBottom = 47.0;
constexpr double kCentre = (kTop + kBottom) / 2.0;
constexpr double kLeftTerminal = 16.0, kRightTerminal = 79.0;
constexpr double kLeftTermination = 8.0, kRightTermination = 87.0;
constexpr double kMiddle = (kLeftTerminal + kRightTerminal) / 2.0;
// Where a bridge leaves a line and joins it again.
constexpr double kBridgeLeft = 22.0, kBridgeRight = 73.0;

// One pad's cell: drawing primitives in the cell's own coordinates.
class Cell {
 public:
  Cell(std::string& out, double x, double y, bool exact) : out_(out), x_(x), y_(y), exact_(exact) {}

  void line(double x1, double y1, double x2, double y2, const char* extra = "") {
    out_ += "<line x1=\"" + X(x1) + "\" y1=\"" + Y(y1) + "\" x2=\"" + X(x2) + "\" y2=\"" + Y(y2) +
            "\"" + extra + "/>\n";
  }
  void text(double x, double y, std::string_view s, const char* cls, const char* anchor) {
    out_ += "<text x=\"" + X(x) + "\" y=\"" + Y(y) + "\" class=\"" + cls + "\" text-anchor=\"" +
            anchor + "\">" + xml_escaped(s) + "</text>\n";
  }
  void box(double cx, double cy, double w, double h, const char* cls) {
    out_ += "<rect x=\"" + X(cx - w / 2) + "\" y=\"" + Y(cy - h / 2) + "\" width=\"" + svg_mm(w) +
            "\" height=\"" + svg_mm(h) + "\" class=\"" + cls + "\"/>\n";
  }
  void circle(double cx, double cy, double r, const char* cls) {
    out_ += "<circle cx=\"" + X(cx) + "\" cy=\"" + Y(cy) + "\" r=\"" + svg_mm(r) + "\" class=\"" +
            cls + "\"/>\n";
  }

  // A series arm across a line (drawn beforehand), labelled above it, or below the lower line.
  // A series arm across a line (drawn beforehand), labelled outside the lines: above the upper,
  // below the lower; or between them where a bridge runs outside.
  void series(double cx, double y, std::string_view name, double ohms, bool inside = false) {
    box(cx, y, 12.0, 4.0, "r");
    const bool upper = y < kCentre;
    const double label = inside ? (upper ? y + 4.5 : y - 7.0) : (upper ? y - 7.5 : y + 6.0);
    text(cx, label, name, "name", "middle");
    text(cx, label + 3.5, value(ohms), "value", "middle");
  }
  // The bridge of a bridged pad: from the input node to the output node of a line, outside
  // it, labelled beside its box.
  void bridge(double line_y, std::string_view name, double ohms) {
    const double y = line_y < kCentre ? line_y - 7.0 : line_y + 7.0;
    line(kBridgeLeft, line_y, kBridgeLeft, y);
    line(kBridgeLeft, y, kBridgeRight, y);
    line(kBridgeRight, y, kBridgeRight, line_y);
    dot(kBridgeLeft, line_y);
    dot(kBridgeRight, line_y);
    box(kMiddle, y, 12.0, 4.0, "r");
    // Beside the box, away from the line: above the upper bridge, below the lower one.
    const double label = line_y < kCentre ? y - 1.5 : y + 3.5;
    text(kMiddle + 7.5, label, name, "name", "start");
    text(kMiddle + 9.0 + 2.0 * static_cast<double>(name.size()), label, value(ohms), "value",
         "start");
  }
  // A shunt arm from the upper to the lower line, with its junctions.
  void shunt(double x, std::string_view name, double ohms, LabelSide side) {
    line(x, kTop, x, kBottom);
    box(x, kCentre, 4.0, 12.0, "r");
    dot(x, kTop);
    dot(x, kBottom);
    // Labels of the left and right arms of a pad stand at different heights, so long values
    // never run into each other.
    const bool right = side != LabelSide::kLeft;
    const double ty = side == LabelSide::kRight ? kCentre - 3.0
                      : right                   ? kCentre - 1.0
                                                : kCentre + 4.5;
    text(right ? x + 3.5 : x - 3.5, ty, name, "name", right ? "start" : "end");
    text(right ? x + 3.5 : x - 3.5, ty + 4.0, value(ohms), "value", right ? "start" : "end");
  }
  void dot(double x, double y) { circle(x, y, 0.7, "dot"); }

  // The upper and lower lines from terminal to terminal (unless the pad is not drawn), the
  // terminals with their node names, and the terminations outside them.
  void frame(const Netlist& pad, const PadSet& set, bool drawn) {
    for (double y : {kTop, kBottom}) {
      if (drawn) {
        line(kLeftTermination, y, kRightTermination, y);
      } else {
        line(kLeftTermination, y, kLeftTerminal, y);
        line(kRightTerminal, y, kRightTermination, y);
      }
    }
    termination(kLeftTermination, "Z(in)", set.z_in_ohms);
    termination(kRightTermination, "Z(out)", set.z_out_ohms);
    const bool bal = pad.balanced;
    const char* names[4] = {bal ? "in_p" : "in", bal ? "in_n" : "gnd", bal ? "out_p" : "out",
                            bal ? "out_n" : "gnd"};
    for (double y : {kTop, kBottom}) {
      circle(kLeftTerminal, y, 1.0, "terminal");
      circle(kRightTerminal, y, 1.0, "terminal");
    }
    text(kLeftTerminal + 1.5, kTop + 3.5, names[0], "node", "start");
    text(kLeftTerminal + 1.5, kBottom - 2.0, names[1], "node", "start");
    text(kRightTerminal - 1.5, kTop + 3.5, names[2], "node", "end");
    text(kRightTerminal - 1.5, kBottom - 2.0, names[3], "node", "end");
  }
  // The ground sign under the common line of an unbalanced pad.
  void ground(double x) {
    line(x, kBottom, x, kBottom + 3.0);
    line(x - 3.0, kBottom + 3.0, x + 3.0, kBottom + 3.0);
    line(x - 2.0, kBottom + 4.5, x + 2.0, kBottom + 4.5);
    line(x - 1.0, kBottom + 6.0, x + 1.0, kBottom + 6.0);
  }

 private:
  // A termination, its name above and its value below, held inside the cell: a long value
  // ("9999.995 Ω") runs inwards from the cell's edge.
  void termination(double x, std::string_view name, double ohms) {
    line(x, kTop, x, kBottom, " class=\"term\"");
    box(x, kCentre, 4.0, 12.0, "zt");
    text(x, kTop - 7.5, name, "name", "middle");
    const bool left = x < kMiddle;
    text(left ? 2.0 : kCellWidth - 4.0, kBottom + 6.0, plain_number(ohms) + " \u03a9", "value",
         left ? "start" : "end");
  }
  std::string value(double ohms) const { return svg_value_text(ohms, exact_) + " \u03a9"; }
  std::string X(double v) const { return svg_mm(x_ + v); }
  std::string Y(double v) const { return svg_mm(y_ + v); }

  std::string& out_;
  double x_, y_;
  bool exact_;
};

std::string pad_title(const Netlist& pad, const WrittenPad& v) {
  std::string title =
      std::string(pad_name(pad.pad)) + " pad, " + (pad.balanced ? "balanced" : "unbalanced");
  if (pad.pad == Pad::kBridgedT) title = "BT pad, bridged-T, unbalanced";
  if (pad.pad == Pad::kBridgedH) title = "BH pad, bridged-H, balanced";
  return v.status.empty() ? title : title + ": " + v.status;
}

// Words in lines of at most `width` characters.
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> lines(1);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width)
      lines.emplace_back();
    lines.back() += (lines.back().empty() ? "" : " ") + word;
    at = end + 1;
  }
  return lines;
}

// The text of a pad that is not drawn, centred between the lines.
void centred_note(Cell& c, const std::vector<std::string>& notes) {
  std::vector<std::string> lines;
  for (const std::string& note : notes)
    for (const std::string& line : wrapped(note, 40)) lines.push_back(line);
  double y = kCentre + 1.0 - 2.25 * static_cast<double>(lines.size() - 1);
  for (const std::string& line : lines) {
    c.text(kMiddle, y, line, "value", "middle");
    y += 4.5;
  }
}

// Where a place along a pad's drawing (topology.h) stands in its cell.
double drawn_x(double along) {
  return kLeftTerminal + along * (kRightTerminal - kLeftTerminal) / kDrawingLength;
}

// A pad drawn from its topology: each part placed where the table says.
void draw_pad(Cell& c, const Netlist& pad, const WrittenPad& v, const PadSet& set) {
  c.text(3.0, 7.0, pad_title(pad, v), "title", "start");
  c.frame(pad, set, v.built);
  if (pad.no_pad) {
    centred_note(c, {"no U pad between equal impedances: a straight connection"});
    return;
  }
  if (!v.built) {
    std::vector<std::string> notes = {"not built:"};
    notes.insert(notes.end(), v.notes.begin(), v.notes.end());
    centred_note(c, notes);
    return;
  }
  const Topology& t = topology(pad.pad);
  // The arms, upper line first, labelled between the lines where a bridge runs outside them;
  // the bridges; the shunts over the lines; the ground.
  const bool bridged = std::any_of(t.parts.begin(), t.parts.end(),
                                   [](const PartSpec& p) { return p.role == PartRole::kBridge; });
  for (PartRole role : {PartRole::kArm, PartRole::kBridge})
    for (DrawnLine line : {DrawnLine::kUpper, DrawnLine::kLower})
      for (const PartSpec& p : t.parts) {
        if (p.role != role || p.place.line != line) continue;
        const double y = line == DrawnLine::kUpper ? kTop : kBottom;
        if (role == PartRole::kArm) {
          c.series(drawn_x(p.place.along), y, p.name, v.ohms[p.value], bridged);
        } else {
          c.bridge(y, p.name, v.ohms[p.value]);
        }
      }
  for (const PartSpec& p : t.parts)
    if (p.role == PartRole::kShunt)
      c.shunt(drawn_x(p.place.along), p.name, v.ohms[p.value], p.place.label);
  if (t.ground_along >= 0.0) c.ground(drawn_x(t.ground_along));
}

constexpr const char* kStyle =
    "<style>\n"
    "line { stroke: black; stroke-width: 0.35; }\n"
    "line.term { stroke-dasharray: 1 0.8; }\n"
    ".r { fill: white; stroke: black; stroke-width: 0.35; }\n"
    ".zt { fill: white; stroke: black; stroke-width: 0.35; stroke-dasharray: 1 0.8; }\n"
    ".dot { fill: black; }\n"
    ".terminal { fill: white; stroke: black; stroke-width: 0.35; }\n"
    ".cell { fill: none; stroke: #999999; stroke-width: 0.25; }\n"
    "text { font-family: sans-serif; fill: black; }\n"
    ".heading { font-size: 6px; font-weight: bold; }\n"
    ".description { font-size: 3.5px; }\n"
    ".title { font-size: 3.5px; font-weight: bold; }\n"
    ".name { font-size: 3px; font-weight: bold; }\n"
    ".value { font-size: 2.8px; }\n"
    ".node { font-size: 2.2px; fill: #555555; }\n"
    "</style>\n";

}  // namespace

std::string svg_mm(double mm) {
  return fixed_text(mm, 2);
}

std::string xml_escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string svg_value_text(double ohms, bool exact) {
  if (!exact) return plain_number(ohms);
  char text[400];
  std::snprintf(text, sizeof text, "%.4f", ohms);
  return text;
}

std::string svg_schematics(const PadSet& set) {
  // Eight pads fill an A4 page; more would make it longer rather than leave any out.
  const std::size_t rows = (set.pads.size() + kColumns - 1) / kColumns;
  const double height =
      std::max(kSvgPageHeightMm, kGridTop + static_cast<double>(rows) * kCellHeight + kSvgMarginMm);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
         svg_mm(kSvgPageWidthMm) + "mm\" height=\"" + svg_mm(height) + "mm\" viewBox=\"0 0 " +
         svg_mm(kSvgPageWidthMm) + " " + svg_mm(height) + "\">\n";
  out += "<title>padcalc: resistive pads</title>\n";
  out += kStyle;
  out += "<rect x=\"0\" y=\"0\" width=\"" + svg_mm(kSvgPageWidthMm) + "\" height=\"" +
         svg_mm(height) + "\" fill=\"white\"/>\n";
  out += "<text x=\"" + svg_mm(kSvgMarginMm) + "\" y=\"18\" class=\"heading\">padcalc</text>\n";
  double y = 25.0;
  for (const std::string& line : set.description) {
    out += "<text x=\"" + svg_mm(kSvgMarginMm) + "\" y=\"" + svg_mm(y) +
           "\" class=\"description\">" + xml_escaped(line) + "</text>\n";
    y += 4.5;
  }
  for (std::size_t i = 0; i < set.pads.size(); ++i) {
    const double cx = kSvgMarginMm + static_cast<double>(i % kColumns) * kCellWidth;
    const double cy = kGridTop + static_cast<double>(i / kColumns) * kCellHeight;
    out += "<g>\n";
    out += "<rect x=\"" + svg_mm(cx) + "\" y=\"" + svg_mm(cy) + "\" width=\"" +
           svg_mm(kCellWidth - 2.0) + "\" height=\"" + svg_mm(kCellHeight - 1.5) +
           "\" rx=\"1.5\" class=\"cell\"/>\n";
    Cell cell(out, cx, cy, set.exact_values);
    draw_pad(cell, pad_netlist(set.pads[i]), set.pads[i], set);
    out += "</g>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace padcalc
