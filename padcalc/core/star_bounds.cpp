// The bridged pads' power-loss bounds from their star equivalent: a branch-and-bound search over
// the box of part values whose bound for a box is the T ladder's loss at its arms' extremes.
#include "padcalc/core/star_bounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "padcalc/core/topology.h"

namespace padcalc {

namespace {

// The parts of one line's triangle: R1 from the input, R2 to the output, R4 the bridge between.
struct Triangle {
  std::size_t r1 = 0, r2 = 0, r4 = 0;
};

// The pad's triangles (one a line) and its shunt R3, by the values the parts take.
struct BridgedParts {
  std::vector<Triangle> lines;
  std::size_t r3 = 0;
};

std::optional<BridgedParts> bridged_parts(const Netlist& pad) {
  if (pad.no_pad || (pad.pad != Pad::kBridgedT && pad.pad != Pad::kBridgedH)) return std::nullopt;
  const std::span<const PartSpec> specs = topology(pad.pad).parts;
  if (specs.size() != pad.parts.size()) return std::nullopt;
  BridgedParts out;
  out.lines.resize(pad.pad == Pad::kBridgedH ? 2 : 1);
  std::array<std::size_t, 4> seen{};  // the parts met so far of each value: the line of the next
  for (std::size_t k = 0; k < specs.size(); ++k) {
    const std::size_t value = specs[k].value;
    if (value == 2) {
      out.r3 = k;
      continue;
    }
    const std::size_t line = seen[value]++;
    if (line >= out.lines.size()) return std::nullopt;
    Triangle& t = out.lines[line];
    (value == 0 ? t.r1 : value == 1 ? t.r2 : t.r4) = k;
  }
  return out;
}

// The T ladder's arms: A from the input, B across, C to the output.
struct Arms {
  double a = 0.0, b = 0.0, c = 0.0;
};

// The power loss in dB of a T ladder of arms into a load of z_load_ohms: 10 log10 of the
// voltage ratio times the current ratio, with 1 A into the input. It rises with A and C and
// falls with B.
double ladder_loss_db(const Arms& t, double z_load_ohms) {
  const double through = t.b + t.c + z_load_ohms;
  const double voltage_ratio = (t.a * through + t.b * (t.c + z_load_ohms)) / (t.b * z_load_ohms);
  const double current_ratio = through / t.b;
  return 10.0 * std::log10(voltage_ratio * current_ratio);
}

// A triangle of r1, r2 and r4 as a star: the arms at the input, at the middle (the shunt's end)
// and at the output.
Arms star(double r1, double r2, double r4) {
  const double sum = r1 + r2 + r4;
  return {r1 * r4 / sum, r1 * r2 / sum, r2 * r4 / sum};
}

// A range of numbers, and the arithmetic that keeps every value of its operands' ranges inside
// the result's.
struct Span {
  double lo = 0.0, hi = 0.0;
};
Span operator+(Span x, Span y) {
  return {x.lo + y.lo, x.hi + y.hi};
}
Span operator*(Span x, Span y) {
  const double p[] = {x.lo * y.lo, x.lo * y.hi, x.hi * y.lo, x.hi * y.hi};
  return {std::min({p[0], p[1], p[2], p[3]}), std::max({p[0], p[1], p[2], p[3]})};
}
// The same where y holds no value below 0, by half the work: the least product is x's least
// times y's greatest where x's least is below 0, else times y's least, and the greatest is
// x's greatest times y's greatest where that is above 0, else times y's least (rounding keeps
// the order of the exact products, so these are the very ends operator* gives).
Span times_nonnegative(Span x, Span y) {
  return {x.lo * (x.lo < 0.0 ? y.hi : y.lo), x.hi * (x.hi > 0.0 ? y.hi : y.lo)};
}
Span operator-(Span x) {
  return {-x.hi, -x.lo};
}
// Of positive ranges.
Span operator/(Span x, Span y) {
  return {x.lo / y.hi, x.hi / y.lo};
}

// The most parts a bridged pad has (the bridged-H's seven).
constexpr std::size_t kMaxParts = 7;
using Slopes = std::array<Span, kMaxParts>;

// A box of part values (the netlist's order) and the bound of the loss over it.
struct Box {
  std::size_t size = 0;  // the parts; the rest of each array unused
  std::array<double, kMaxParts> low{}, high{};
  double bound = 0.0;    // the loss's greatest value there (least, negated) is no further
  double reached = 0.0;  // the loss at the box's centre, a value the parts give (negated likewise)
  std::size_t cut = 0;   // the side to cut it across
};

// Whether part k's value may move in the box.
bool varies(const Box& box, std::size_t k) {
  return box.low[k] != box.high[k];
}

class StarSearch {
 public:
  StarSearch(const BridgedParts& parts, double z_load_ohms, bool upper)
      : parts_(parts), z_load_ohms_(z_load_ohms), upper_(upper) {}

  // Measures the box, first shrinking it to its face in each side along which the loss moves
  // only away from the end sought (its slope's range, over the whole box, of one sign there).
  // The bound is the nearer of two: the ladder at its arms' extremes (each star arm rises with
  // two of its triangle's parts and falls with the third; the ladder's loss rises with A and C
  // and falls with B), and the loss at the centre plus each side's half-width times the
  // steepest slope along it.
  void measure(Box& box) const {
    Slopes slope = slopes(box);
    bool shrunk = false;
    for (std::size_t k = 0; k < box.size; ++k) {
      const double toward = upper_ ? slope[k].lo : -slope[k].hi;  // the least rise toward high
      const double away = upper_ ? slope[k].hi : -slope[k].lo;
      if (!varies(box, k)) continue;
      if (toward > 0.0) box.low[k] = box.high[k], shrunk = true;
      if (away < 0.0) box.high[k] = box.low[k], shrunk = true;
    }
    if (shrunk) slope = slopes(box);
    box.reached = signed_loss(centre_arms(box));
    double rise = 0.0, widest = -1.0;
    for (std::size_t k = 0; k < box.size; ++k) {
      const double half = (box.high[k] - box.low[k]) / 2.0;
      const double steepest = std::max(std::fabs(slope[k].lo), std::fabs(slope[k].hi));
      rise += half * steepest;
      if (half > 0.0 && half * steepest > widest) {
        widest = half * steepest;
        box.cut = k;
      }
    }
    box.bound = std::min(far_bound(box), box.reached + rise);
  }

  // The box's halves across its cut, measured.
  std::pair<Box, Box> halves(const Box& box) const {
    Box a = box, b = box;
    const double middle = (box.low[box.cut] + box.high[box.cut]) / 2.0;
    a.high[box.cut] = middle;
    b.low[box.cut] = middle;
    measure(a);
    measure(b);
    return {std::move(a), std::move(b)};
  }

 private:
  double signed_loss(const Arms& t) const {
    const double loss = ladder_loss_db(t, z_load_ohms_);
    return upper_ ? loss : -loss;
  }

  double far_bound(const Box& box) const {
    const auto pick = [&](bool high, std::size_t k) { return high ? box.high[k] : box.low[k]; };
    const bool u = upper_;
    Arms far;  // the maximum: A and C at their greatest, B at its least; the minimum the other way
    for (const Triangle& t : parts_.lines) {
      far.a += star(pick(u, t.r1), pick(!u, t.r2), pick(u, t.r4)).a;
      far.b += star(pick(!u, t.r1), pick(!u, t.r2), pick(u, t.r4)).b;
      far.c += star(pick(!u, t.r1), pick(u, t.r2), pick(u, t.r4)).c;
    }
    far.b += pick(!u, parts_.r3);
    return signed_loss(far);
  }

  Arms centre_arms(const Box& box) const {
    Arms t;
    const auto mid = [&](std::size_t k) { return (box.low[k] + box.high[k]) / 2.0; };
    for (const Triangle& line : parts_.lines) {
      const Arms s = star(mid(line.r1), mid(line.r2), mid(line.r4));
      t.a += s.a, t.b += s.b, t.c += s.c;
    }
    t.b += mid(parts_.r3);
    return t;
  }

  // The ladder's arms' ranges over the box, each from its extreme corners.
  void arm_ranges(const Box& box, Span& a, Span& b, Span& c) const {
    a = b = c = {0.0, 0.0};
    const auto pick = [&](bool high, std::size_t k) { return high ? box.high[k] : box.low[k]; };
    for (const Triangle& t : parts_.lines) {
      a = a + Span{star(pick(false, t.r1), pick(true, t.r2), pick(false, t.r4)).a,
                   star(pick(true, t.r1), pick(false, t.r2), pick(true, t.r4)).a};
      b = b + Span{star(pick(false, t.r1), pick(false, t.r2), pick(true, t.r4)).b,
                   star(pick(true, t.r1), pick(true, t.r2), pick(false, t.r4)).b};
      c = c + Span{star(pick(true, t.r1), pick(false, t.r2), pick(false, t.r4)).c,
                   star(pick(false, t.r1), pick(true, t.r2), pick(true, t.r4)).c};
    }
    b = b + Span{box.low[parts_.r3], box.high[parts_.r3]};
  }

  // The range over the box of the loss's slope along each part, dB an ohm (the chain through
  // the ladder's arms and the stars', each factor's range bounded on its own); {0, 0} along a
  // part whose value the box fixes, where no bound needs it.
  Slopes slopes(const Box& box) const {
    Span a, b, c;
    arm_ranges(box, a, b, c);
    const Span load{z_load_ohms_, z_load_ohms_};
    const Span through = b + c + load;
    // The loss is 10 log10(N T / (B^2 R)), N = A T + B (C + R), T = B + C + R; N rises with
    // A, B and C, so its range is its value at their ends.
    const auto n_of = [&](double av, double bv, double cv) {
      return av * (bv + cv + z_load_ohms_) + bv * (cv + z_load_ohms_);
    };
    const Span n{n_of(a.lo, b.lo, c.lo), n_of(a.hi, b.hi, c.hi)};
    const Span one{1.0, 1.0}, minus_two{-2.0, -2.0};
    const Span by_a = through / n;
    // Along B: N_B / N + 1 / T - 2 / B, N_B = A + C + R.
    const Span by_b = (a + c + load) / n + one / through + times_nonnegative(minus_two, one / b);
    const Span by_c = (a + b) / n + one / through;
    const double db = 10.0 / std::log(10.0);
    const Span scale{db, db};
    // The ranges that hold no value below 0 (by_a, by_c, the parts' and the stars' terms) are
    // multiplied as such; by_b may hold values of both signs.
    Slopes out{};
    for (const Triangle& t : parts_.lines) {
      const Span r1{box.low[t.r1], box.high[t.r1]}, r2{box.low[t.r2], box.high[t.r2]},
          r4{box.low[t.r4], box.high[t.r4]};
      const Span sum = r1 + r2 + r4;
      const Span sq = times_nonnegative(sum, sum);
      const auto term = [&](Span x, Span y) { return times_nonnegative(x, y) / sq; };
      // Along each part that varies in the box, from each arm's slopes along it.
      if (varies(box, t.r1))
        out[t.r1] = times_nonnegative(times_nonnegative(term(r4, r2 + r4), by_a) +
                                          times_nonnegative(by_b, term(r2, r2 + r4)) +
                                          times_nonnegative(-term(r2, r4), by_c),
                                      scale);
      if (varies(box, t.r2))
        out[t.r2] = times_nonnegative(times_nonnegative(-term(r1, r4), by_a) +
                                          times_nonnegative(by_b, term(r1, r1 + r4)) +
                                          times_nonnegative(term(r4, r1 + r4), by_c),
                                      scale);
      if (varies(box, t.r4))
        out[t.r4] =
            times_nonnegative(times_nonnegative(term(r1, r1 + r2), by_a) + by_b * -term(r1, r2) +
                                  times_nonnegative(term(r2, r1 + r2), by_c),
                              scale);
    }
    out[parts_.r3] = times_nonnegative(by_b, scale);
    return out;
  }

  const BridgedParts& parts_;
  double z_load_ohms_;
  bool upper_;
};

// A box still open in the search: its bound, and where it is kept.
struct Open {
  double bound = 0.0;
  std::size_t box = 0;
};

// The storage of a search: the boxes open, and the heap of their bounds. Both ends' searches
// share one, made once with room for all the boxes a search may open (one more than its cuts),
// so that neither grows it piece by piece.
struct OpenBoxes {
  std::vector<Box> boxes;
  std::vector<Open> heap;
};

// One end of the range: the box of the furthest bound cut until that bound lies within gap_db
// of a value reached, or max_cuts are spent. Negated for the minimum. The open boxes are a
// heap of their bounds, the boxes kept apart (the slot of each box cut taken by its first
// half).
double search_end(const StarSearch& search, Box whole, double gap_db, std::size_t max_cuts,
                  OpenBoxes& storage, std::size_t& cuts) {
  const auto nearer = [](const Open& a, const Open& b) { return a.bound < b.bound; };
  std::vector<Box>& boxes = storage.boxes;
  std::vector<Open>& open = storage.heap;
  boxes.clear();
  open.clear();
  const auto push = [&](std::size_t at) {
    open.push_back({boxes[at].bound, at});
    std::push_heap(open.begin(), open.end(), nearer);
  };
  search.measure(whole);
  double best = whole.reached;
  boxes.push_back(std::move(whole));
  push(0);
  for (std::size_t n = 0; n < max_cuts && open.front().bound - best > gap_db; ++n) {
    const std::size_t at = open.front().box;
    auto [a, b] = search.halves(boxes[at]);
    std::pop_heap(open.begin(), open.end(), nearer);
    open.pop_back();
    best = std::max({best, a.reached, b.reached});
    boxes[at] = std::move(a);
    push(at);
    boxes.push_back(std::move(b));
    push(boxes.size() - 1);
    ++cuts;
  }
  return open.front().bound;
}

}  // namespace

std::optional<StarBounds> star_power_loss_bounds(const Netlist& pad, std::span<const double> low,
                                                 std::span<const double> high, double z_load_ohms,
                                                 double gap_db, std::size_t max_cuts) {
  const std::optional<BridgedParts> parts = bridged_parts(pad);
  if (!parts || low.size() != pad.parts.size() || high.size() != pad.parts.size() ||
      low.size() > kMaxParts)
    return std::nullopt;
  for (const Triangle& t : parts->lines)
    for (const std::size_t k : {t.r1, t.r2, t.r4})
      if (!(low[k] > 0.0)) return std::nullopt;
  Box whole;
  whole.size = low.size();
  std::copy(low.begin(), low.end(), whole.low.begin());
  std::copy(high.begin(), high.end(), whole.high.begin());
  StarBounds out;
  OpenBoxes storage;
  storage.boxes.reserve(max_cuts + 1);
  storage.heap.reserve(max_cuts + 1);
  out.max_db =
      search_end(StarSearch(*parts, z_load_ohms, true), whole, gap_db, max_cuts, storage, out.cuts);
  out.min_db = -search_end(StarSearch(*parts, z_load_ohms, false), whole, gap_db, max_cuts, storage,
                           out.cuts);
  if (!std::isfinite(out.min_db) || !std::isfinite(out.max_db)) return std::nullopt;
  return out;
}

}  // namespace padcalc
