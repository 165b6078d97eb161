// A stepped attenuator drawn on an A4 page in SVG, every resistor with its value.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "padcalc/core/netlist.h"
#include "padcalc/core/series.h"
#include "padcalc/core/stepped.h"
#include "padcalc/core/stepped_netlists.h"
#include "padcalc/output/pad_set.h"
#include "padcalc/output/stepped_writers.h"
#include "padcalc/output/svg.h"
#include "padcalc/output/wording.h"
#include "padcalc/text/numbers.h"

namespace padcalc {

namespace {

// The drawing's rows, millimetres on the page of svg.h, between kFirstRow and kLastRow.
constexpr double kFirstRow = 44.0, kLastRow = 280.0;
// Caps the spacing so that a control with few positions is not stretched over the whole page; a
// longer one is squeezed below it to fit.
constexpr double kMaxRowPitch = 12.0;
// Columns: the input line, a row's series resistor, its contact, its shunt, the ground line.
constexpr double kInputX = 30.0, kSeriesX = 58.0, kContactX = 90.0, kShuntX = 122.0;
constexpr double kGroundX = 150.0;

// Collects SVG elements in out_ in the order they are drawn, which is also their stacking order: a
// white-filled resistor box or contact hides the line drawn before it. page() then wraps the
// collected elements in a complete document. Coordinates are millimetres, as the viewBox has the
// same size as the page, and y grows downwards.
class Drawing {
 public:
  explicit Drawing(bool exact) : exact_(exact) {}

  void line(double x1, double y1, double x2, double y2) {
    out_ += "<line x1=\"" + svg_mm(x1) + "\" y1=\"" + svg_mm(y1) + "\" x2=\"" + svg_mm(x2) +
            "\" y2=\"" + svg_mm(y2) + "\"/>\n";
  }
  void text(double x, double y, std::string_view s, const char* cls, const char* anchor = "start") {
    out_ += "<text x=\"" + svg_mm(x) + "\" y=\"" + svg_mm(y) + "\" class=\"" + cls +
            "\" text-anchor=\"" + anchor + "\">" + xml_escaped(s) + "</text>\n";
  }
  void dot(double x, double y, const char* cls = "dot") {
    out_ += "<circle cx=\"" + svg_mm(x) + "\" cy=\"" + svg_mm(y) + "\" r=\"0.8\" class=\"" + cls +
            "\"/>\n";
  }
  // A resistor box centred at (x, y), lying along the line or standing across it, its name
  // and value beside it; an open one is left out, a wire drawn as one.
  void resistor(double x, double y, bool standing, double length, std::string_view name,
                double ohms, double label_dx = 0.0) {
    resistor(x, y, standing, length, name, ohms, value(ohms), label_dx);
  }
  // A volume control's resistor: a pair labelled with its two parts ("3000||110000").
  void resistor(double x, double y, bool standing, double length, std::string_view name,
                const ResistorChoice& c) {
    // Exact values ignore the pair, as it was chosen to approximate them. With standard values the
    // box still gets the pair's combined value, while the label shows the two parts to solder.
    if (exact_ || !c.pair) return resistor(x, y, standing, length, name, value_of(c));
    resistor(x, y, standing, length, name, c.standard_ohms, pair_text(*c.pair) + " \u03a9");
  }
  void resistor(double x, double y, bool standing, double length, std::string_view name,
                double ohms, const std::string& value_text, double label_dx = 0.0) {
    // The box is 2.4 mm thick; length runs along the resistor, so it is the height of a standing
    // one and the width of a lying one.
    const double w = standing ? 2.4 : length, h = standing ? length : 2.4;
    // Nothing is drawn for infinite ohms, neither box nor label. Lines that lead up to the box are
    // the caller's and have to be left out there.
    if (std::isinf(ohms)) return;
    if (ohms == 0.0) {
      standing ? line(x, y - h / 2, x, y + h / 2) : line(x - w / 2, y, x + w / 2, y);
    } else {
      out_ += "<rect x=\"" + svg_mm(x - w / 2) + "\" y=\"" + svg_mm(y - h / 2) + "\" width=\"" +
              svg_mm(w) + "\" height=\"" + svg_mm(h) + "\" class=\"r\"/>\n";
    }
    const std::string label = std::string(name) + " " + value_text;
    // A standing resistor's label ends 2.5 mm left of its centre, clear of the box's half
    // thickness of 1.2 mm. label_dx moves that label alone; a lying one is centred above its box.
    if (standing) {
      text(x - 2.5 + label_dx, y + 1.0, label, "value", "end");
    } else {
      text(x, y - 1.8, label, "value", "middle");
    }
  }
  void ground(double x, double y) {
    // The symbol reaches 4 mm below y, so the caller has to leave that much room.
    line(x, y, x, y + 2.0);
    line(x - 2.5, y + 2.0, x + 2.5, y + 2.0);
    line(x - 1.5, y + 3.0, x + 1.5, y + 3.0);
    line(x - 0.5, y + 4.0, x + 0.5, y + 4.0);
  }
  std::string value(double ohms) const {
    // Tests for exactly 0, as resistor() does, so the label "wire" goes with the plain line drawn
    // there.
    return ohms == 0.0 ? "wire" : svg_value_text(ohms, exact_) + " \u03a9";
  }
  // Picks between exact and standard ohms by the drawing's flag, so a test on this value agrees
  // with what gets drawn.
  double value_of(const ResistorChoice& c) const { return exact_ ? c.exact_ohms : c.standard_ohms; }
  std::string page(const std::vector<std::string>& description) const {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
           svg_mm(kSvgPageWidthMm) + "mm\" height=\"" + svg_mm(kSvgPageHeightMm) +
           "mm\" viewBox=\"0 0 " + svg_mm(kSvgPageWidthMm) + " " + svg_mm(kSvgPageHeightMm) +
           "\">\n";
    out += "<title>padcalc: a stepped attenuator</title>\n";
    out +=
        "<style>\nline { stroke: black; stroke-width: 0.3; }\n"
        ".r { fill: white; stroke: black; stroke-width: 0.3; }\n.dot { fill: black; }\n"
        ".contact { fill: white; stroke: black; stroke-width: 0.3; }\n"
        "text { font-family: sans-serif; fill: black; }\n"
        ".heading { font-size: 6px; font-weight: bold; }\n.description { font-size: 3.5px; }\n"
        ".value { font-size: 2.4px; }\n.position { font-size: 2.4px; font-weight: bold; }\n"
        "</style>\n";
    // The background comes before the collected elements; placed after them it would cover the
    // drawing.
    out += "<rect x=\"0\" y=\"0\" width=\"" + svg_mm(kSvgPageWidthMm) + "\" height=\"" +
           svg_mm(kSvgPageHeightMm) + "\" fill=\"white\"/>\n";
    out += "<text x=\"" + svg_mm(kSvgMarginMm) + "\" y=\"18\" class=\"heading\">padcalc</text>\n";
    // Lines stand at 25, 29.5 and 34 mm. A fourth would fall at 38.5, the height of the caption
    // above the contacts, so three is the most that fits.
    double y = 25.0;
    for (const std::string& line : description) {
      out += "<text x=\"" + svg_mm(kSvgMarginMm) + "\" y=\"" + svg_mm(y) +
             "\" class=\"description\">" + xml_escaped(line) + "</text>\n";
      y += 4.5;
    }
    return out + out_ + "</svg>\n";
  }

 private:
  bool exact_;
  std::string out_;
};

std::string position_label(const SteppedPosition& p) {
  return std::to_string(p.position) +
         (p.mute ? ": mute" : ": " + plain_number(p.target_db) + " dB");
}

// "L2.5": deck 2's lug 5.
std::string lug_label(std::size_t deck, std::size_t position) {
  return point_name({SwitchPoint::Kind::kLug, deck, position});
}

bool is_at(const SwitchPoint& p, SwitchPoint::Kind kind, std::size_t deck = 0,
           std::size_t position = 0) {
  // Compares all three fields, so points without a deck or position, such as the input or ground,
  // have to carry zeros there to be found.
  return p.kind == kind && p.deck == deck && p.position == position;
}

// The control's resistor from point a to point b; none if it has none there.
const ControlPart* part_between(const ControlCircuit& c, const SwitchPoint& a,
                                const SwitchPoint& b) {
  // The direction counts: a part stored from b to a is not found. draw_rows dereferences the
  // result at once, so it has to name the points in the order the circuit stores them.
  for (const ControlPart& part : c.parts)
    if (is_at(part.a, a.kind, a.deck, a.position) && is_at(part.b, b.kind, b.deck, b.position))
      return &part;
  return nullptr;
}

// The string drawn downwards from the input, each tap with its contact of the switch.
void draw_string(Drawing& g, const SteppedDesign& d) {
  const ControlCircuit& c = d.circuit;
  const std::size_t n = c.parts.size();
  // n parts take n pitches, and the one extra leaves room for the ground symbol. Up to 18 parts
  // keep the full 12 mm; with 19 the pitch is 236 / 20 = 11.8 mm.
  const double pitch = std::min(kMaxRowPitch, (kLastRow - kFirstRow) / static_cast<double>(n + 1));
  const double x = kSeriesX;
  g.text(x, kFirstRow - 3.0, "in", "position", "middle");
  // One line runs the whole length of the string first, and the resistor boxes then cover their
  // stretches of it.
  g.line(x, kFirstRow - 2.0, x, kFirstRow + static_cast<double>(n) * pitch);
  // n resistors have n + 1 ends, so t runs to n inclusive, and the two tests below keep the parts
  // and the taps within their own counts. With 3 parts and 4 positions the last tap sits on the
  // ground end; with 3 positions that end gets no contact.
  for (std::size_t t = 0; t <= n; ++t) {
    const double y = kFirstRow + static_cast<double>(t) * pitch;
    if (t < n) {
      // Placed halfway between two taps and 0.55 of the pitch long, so a piece of line stays
      // visible at both ends.
      g.resistor(x, y + pitch / 2, true, pitch * 0.55, c.parts[t].name, c.parts[t].choice);
    }
    if (t < c.positions) {
      g.dot(x, y);
      g.line(x, y, kContactX, y);
      g.dot(kContactX, y, "contact");
      g.text(kContactX + 2.5, y + 0.8, position_label(d.positions[t]), "position");
      g.text(kContactX - 1.5, y - 1.0, lug_label(1, t + 1), "value", "end");
    }
  }
  g.ground(x, kFirstRow + static_cast<double>(n) * pitch);
  g.text(kContactX, kFirstRow - 5.5, "C1, to the wiper (out)", "position", "middle");
}

// A row for each position: a ladder's series resistor from the input line to its contact and
// its shunt to the ground line; a shunt control's one series resistor above them all.
void draw_rows(Drawing& g, const SteppedDesign& d) {
  using Kind = SwitchPoint::Kind;
  const ControlCircuit& c = d.circuit;
  const bool ladder = c.kind == SteppedKind::kLadder;
  const std::size_t n = c.positions;
  // A shunt control's series resistor takes the first row, so its positions start one row lower,
  // at 56 mm instead of 44.
  const double top = kFirstRow + (ladder ? 0.0 : kMaxRowPitch);
  // A ladder keeps the 12 mm pitch up to 19 rows and a shunt control up to 18; beyond that the
  // space is shared out, 236 / 20 = 11.8 mm for a ladder of 20.
  const double pitch = std::min(kMaxRowPitch, (kLastRow - top) / static_cast<double>(n));
  // The last row's height, n - 1 pitches below the first, where the input and ground lines end. It
  // needs at least one position.
  const double bottom = top + static_cast<double>(n - 1) * pitch;
  if (ladder) {
    g.text(kInputX, kFirstRow - 3.0, "in", "position", "middle");
    g.line(kInputX, kFirstRow - 2.0, kInputX, bottom);
  } else {
    g.text(kInputX - 4.0, kFirstRow + 0.8, "in", "position", "end");
    g.line(kInputX - 3.0, kFirstRow, kContactX, kFirstRow);
    // The shunt control's one series resistor runs straight from input to output, with no lug
    // between them.
    const ControlPart& r1 = *part_between(c, {Kind::kIn, 0, 0}, {Kind::kOut, 0, 0});
    g.resistor(kSeriesX, kFirstRow, false, 10.0, r1.name, r1.choice);
    g.dot(kContactX, kFirstRow);
    g.text(kContactX + 2.5, kFirstRow + 0.8, "C1, to the wiper (out)", "position");
  }
  g.text(kContactX, kFirstRow - 5.5, ladder ? "C1 and C2, to the wipers (out)" : "", "position",
         "middle");
  g.line(kGroundX, top, kGroundX, bottom);
  g.ground(kGroundX, bottom);
  for (std::size_t i = 0; i < n; ++i) {
    const SteppedPosition& p = d.positions[i];
    const double y = top + static_cast<double>(i) * pitch;
    if (ladder) {
      // The arm goes from the input to this position's lug on deck 1. A ladder needs such a part
      // at each position, a mute included.
      const ControlPart& arm = *part_between(c, {Kind::kIn, 0, 0}, {Kind::kLug, 1, p.position});
      g.dot(kInputX, y);
      // This line stops, and the next starts, 5 mm from the resistor's centre: half of the 10 mm
      // box. The two lengths have to change together.
      g.line(kInputX, y, kSeriesX - 5.0, y);
      g.resistor(kSeriesX, y, false, 10.0, arm.name, arm.choice);
      g.line(kSeriesX + 5.0, y, kContactX, y);
    }
    g.dot(kContactX, y, "contact");
    g.text(kContactX - 2.0, y + 3.0, position_label(p), "position", "end");
    // A ladder's series deck 1 and shunt deck 2 meet at the output; a shunt control's one deck.
    g.text(kContactX - 1.5, y - 1.0, lug_label(1, p.position), "value", "end");
    if (ladder) g.text(kContactX + 1.5, y - 1.0, lug_label(2, p.position), "value", "start");
    const ControlPart& shunt =
        *part_between(c, {Kind::kLug, ladder ? 2u : 1u, p.position}, {Kind::kGnd, 0, 0});
    // An open shunt leaves out its wires and ground dot as well as its box, or two stubs would
    // lead to nothing. value_of makes the test follow the values being drawn.
    if (std::isinf(g.value_of(shunt.choice))) continue;
    g.line(kContactX, y, kShuntX - 5.0, y);
    g.resistor(kShuntX, y, false, 10.0, shunt.name, shunt.choice);
    g.line(kShuntX + 5.0, y, kGroundX, y);
    g.dot(kGroundX, y);
  }
}

std::vector<std::string> description(const SteppedDesign& d, bool exact) {
  const SteppedRequest& r = d.request;
  const std::string values =
      exact ? std::string("exact values") : std::string(stepped_values_name(r)) + " values";
  // A switched attenuator has sections and one impedance in place of a total, load and source, so
  // its two lines are worded apart.
  if (r.kind == SteppedKind::kSwitched)
    return {"Switched attenuator between " + ohms_text(r.z_ohms) + ": " +
                std::to_string(d.sections.size()) + " " + pad_name(r.pad) +
                " sections, each switched in or bypassed; " + values,
            "Worst error of the built settings: " + fixed_text(d.worst_error_db, 3) + " dB"};
  return {"Stepped attenuator, " + std::string(stepped_kind_name(r.kind)) + ", of " +
              ohms_text(r.total_ohms) + "; " + values + "; load " +
              (r.load_ohms ? ohms_text(*r.load_ohms) : std::string("none")) + ", source " +
              ohms_text(r.source_ohms),
          "Worst error of the built control: " + fixed_text(d.worst_error_db, 3) + " dB"};
}

// The sections as the pads' own drawing takes them, each titled with its number and loss.
PadSet section_set(const SteppedDesign& d, bool exact) {
  PadSet set;
  set.description = description(d, exact);
  set.z_in_ohms = set.z_out_ohms = d.request.z_ohms;
  set.exact_values = exact;
  for (std::size_t i = 0; i < d.sections.size(); ++i) {
    const SteppedSection& s = d.sections[i];
    WrittenPad v;
    v.pad = s.pad;
    // Copies the whole array; v.pad tells the reader of the set which form of pad the values
    // belong to.
    v.ohms = exact ? s.exact_ohms : s.standard_ohms;
    // The status text carries the section's number, counted from 1 as in the text table, so the
    // drawing and the table can be matched.
    v.status = "no. " + std::to_string(i + 1) + ", " + plain_number(s.loss_db) + " dB";
    set.pads.push_back(v);
  }
  return set;
}

}  // namespace

std::string write_stepped_svg(const SteppedDesign& d, bool exact) {
  // A switched attenuator is a row of ordinary pads, so the pad drawing serves it and Drawing is
  // left to the kinds with a rotary control.
  if (d.request.kind == SteppedKind::kSwitched) return svg_schematics(section_set(d, exact));
  Drawing g(exact);
  if (d.request.kind == SteppedKind::kSeries) {
    draw_string(g, d);
  } else {
    draw_rows(g, d);
  }
  return g.page(description(d, exact));
}

}  // namespace padcalc
